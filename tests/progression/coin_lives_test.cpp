#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"

namespace plexo {
namespace {

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::Reset();
        CoinManager::Reset();
        LifeSystem::Reset();
    }
};

TEST_F(WalletTest, CoinChangesAreAnnouncedAndMirroredIntoTheRecordWithinTheWalletRange) {
    std::vector<int> seen;
    CoinManager::onCoinChange.Add([&](int v) {
        // The wallet already holds the new count; the record follows after.
        EXPECT_EQ(CoinManager::totalCoin(), v);
        seen.push_back(v);
    });
    CoinManager::totalCoin(1000);
    CoinManager::totalCoin(CoinManager::totalCoin() - 1200);
    CoinManager::totalCoin(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(seen, (std::vector<int>{1000, 0, CoinManager::maxCoins}));
    EXPECT_EQ(DataManager::data.totalCoin, CoinManager::maxCoins);
}

TEST_F(WalletTest, AddingCoinsSaturatesInsteadOfOverflowing) {
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t start, delta, after;
    };
    for (Case c : {Case{1000, 40, 1040}, Case{1000, kMax, CoinManager::maxCoins}, Case{1000, kMin, 0},
                   Case{CoinManager::maxCoins, 1, CoinManager::maxCoins}, Case{0, -900, 0}, Case{900, -900, 0}}) {
        CoinManager::totalCoin(c.start);
        CoinManager::Add(c.delta);
        EXPECT_EQ(CoinManager::totalCoin(), c.after) << c.start << " + " << c.delta;
        EXPECT_EQ(DataManager::data.totalCoin, c.after);
    }
}

// The win gives back a deposit only while one is outstanding (the saved count
// below the in-memory one), and never above 5.
TEST_F(WalletTest, TheWinReturnsALifeOnlyForADepositTaken) {
    struct Case {
        int32_t lives;     // in memory (and saved) before the attempt
        int deposits;      // saved-only lowerings during the attempt
        int32_t savedAfter;  // after the win's return
    };
    for (Case c : {Case{5, 0, 5}, Case{3, 0, 3}, Case{5, 1, 5}, Case{3, 1, 3}, Case{3, 2, 2}, Case{1, 1, 1}}) {
        LifeSystem::totalLives(c.lives);
        for (int i = 0; i < c.deposits; ++i) LifeSystem::AddSavedLives(-1);
        LifeSystem::ReturnDeposit();
        EXPECT_EQ(DataManager::data.lives, c.savedAfter) << c.lives << " lives, " << c.deposits << " deposits";
        EXPECT_EQ(LifeSystem::totalLives(), c.lives);
    }
    // A write through the setter between the deposit and the win settles both counts: nothing is owed.
    LifeSystem::totalLives(3);
    LifeSystem::AddSavedLives(-1);
    LifeSystem::totalLives(4);
    LifeSystem::ReturnDeposit();
    EXPECT_EQ(DataManager::data.lives, 4);
}

TEST_F(WalletTest, CoinsChangeTheRecordWithNobodyListening) {
    CoinManager::totalCoin(40);
    EXPECT_EQ(DataManager::data.totalCoin, 40);
}

TEST_F(WalletTest, LivesSetterClampsAndListenersStillSeeTheOldCount) {
    LifeSystem::totalLives(2);
    std::vector<std::pair<int, int>> seen;  // (value passed, property during the event)
    LifeSystem::onLifeChange.Add([&](int v) { seen.emplace_back(v, LifeSystem::totalLives()); });
    LifeSystem::totalLives(9);
    LifeSystem::totalLives(-4);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{5, 2}, {0, 5}}));
    EXPECT_EQ(LifeSystem::totalLives(), 0);
    EXPECT_EQ(DataManager::data.lives, 0);
}

TEST_F(WalletTest, SavedLifeDepositMovesOnlyTheSavedCount) {
    LifeSystem::totalLives(3);
    LifeSystem::AddSavedLives(-1);
    EXPECT_EQ(LifeSystem::totalLives(), 3);
    EXPECT_EQ(DataManager::data.lives, 2);
    LifeSystem::totalLives(LifeSystem::totalLives() - 1);
    EXPECT_EQ(DataManager::data.lives, 2);
}

}  // namespace
}  // namespace plexo
