#include <gtest/gtest.h>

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

TEST_F(WalletTest, CoinChangesAreAnnouncedAndMirroredIntoTheRecordWithoutClamping) {
    std::vector<int> seen;
    CoinManager::onCoinChange.Add([&](int v) {
        // The wallet already holds the new count; the record follows after.
        EXPECT_EQ(CoinManager::totalCoin(), v);
        seen.push_back(v);
    });
    CoinManager::totalCoin(1000);
    CoinManager::totalCoin(CoinManager::totalCoin() - 1200);
    EXPECT_EQ(seen, (std::vector<int>{1000, -200}));
    EXPECT_EQ(DataManager::data.totalCoin, -200);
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
