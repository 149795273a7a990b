/*
 * Exercises the win, retry and no-lives popups directly, without the scene's UI, and checks what
 * they do to coins, lives and the current level. The tests set wallet, lives and game state, open
 * a popup and call its button handlers as a press would. Opening can already pay or take something
 * depending on the state at that moment, so the state is set before OpenPopup. Ads are played by
 * GameLinks callbacks that answer at once.
 */
#include <limits>
#include <string>
#include <vector>

#include "progression/NoHeartLeft.h"
#include "progression/RetryPopup.h"
#include "progression/WinPopup.h"
#include "ProgressionFixture.h"

namespace plexo::testing {
namespace {

class PopupsTest : public ProgressionTest {
protected:
    // Starts from a reward of 100, 1000 coins and five lives, the numbers the expected totals
    // build on.
    void SetUp() override {
        ProgressionTest::SetUp();
        GameManager::generalConfig.coin_config.coin_reward = 100;
        CoinManager::totalCoin(1000);
        LifeSystem::totalLives(5);
    }
};

TEST_F(PopupsTest, WinPaysAdvancesReturnsTheDepositAndCountsUpInEqualSteps) {
    auto* win = Make<WinPopup>("Win");
    LevelManager::currentLevel(4);
    // Written past the setter, so the saved count is one below the total of 5; that gap is what
    // the win gives back.
    DataManager::data.lives = 4;  // the deposit taken when the level opened
    win->OpenPopup();
    EXPECT_EQ(GameManager::state, GameState::Win);
    EXPECT_EQ(CoinManager::totalCoin(), 1100);
    EXPECT_EQ(LevelManager::currentLevel(), 5);
    EXPECT_EQ(DataManager::data.lives, 5);
    // The wallet is paid at opening, while the label still holds the old 1000 until Continue
    // starts the count.
    EXPECT_EQ(win->coinNumb(), 1000);
    win->Continue();
    EXPECT_TRUE(win->processing);
    std::vector<int32_t> shown{win->coinNumb()};
    for (int i = 0; i < 200 && win->IsOpen(); ++i) {
        Frames(1);
        if (win->coinNumb() != shown.back()) shown.push_back(win->coinNumb());
    }
    // Seven steps of 14, which is 100 / 7 rounded down, reach 1098; the last step is cut to 2 so
    // that the label lands on 1100.
    const std::vector<int32_t> expected{1000, 1014, 1028, 1042, 1056, 1070, 1084, 1098, 1100};
    EXPECT_EQ(shown, expected);
    // No ad policy: the interstitial closes at once and the popup leaves.
    EXPECT_FALSE(win->IsOpen());
    EXPECT_FALSE(win->processing);
}

// The range rules keep these out of a mapped configuration; a record set
// directly must still overflow nothing on the way to the wallet.
TEST_F(PopupsTest, AHugeRewardFillsTheWalletToItsCapAndNoFurther) {
    auto* win = Make<WinPopup>("Win");
    GameManager::generalConfig.coin_config.coin_reward = std::numeric_limits<int32_t>::max();
    win->Start();
    // The second label is the doubled reward, 2 x 2147483647 = 4294967294, which needs more than
    // 32 signed bits.
    EXPECT_EQ(win->priceText, (std::vector<std::string>{"+2147483647", "+4294967294"}));
    LevelManager::currentLevel(std::numeric_limits<int32_t>::max());
    win->OpenPopup();
    EXPECT_EQ(CoinManager::totalCoin(), CoinManager::maxCoins);
    EXPECT_EQ(LevelManager::currentLevel(), 950);
    win->Continue();
    for (int i = 0; i < 200 && win->IsOpen(); ++i) Frames(1);
    EXPECT_EQ(win->coinNumb(), CoinManager::maxCoins);
    EXPECT_EQ(CoinManager::totalCoin(), CoinManager::maxCoins);
}

TEST_F(PopupsTest, AWinWithoutADepositReturnsNoLife) {
    auto* win = Make<WinPopup>("Win");
    LifeSystem::totalLives(5);
    win->OpenPopup();
    EXPECT_EQ(DataManager::data.lives, 5) << "never a sixth saved heart";
    win->ClosePopup();
    // With 3 total and 3 saved lives there is no gap to return, so the win must not add a life
    // just because there is room under 5.
    LifeSystem::totalLives(3);
    win->OpenPopup();
    EXPECT_EQ(DataManager::data.lives, 3);
    EXPECT_EQ(LifeSystem::totalLives(), 3);
}

TEST_F(PopupsTest, WinningTheLastLevelStaysOnIt) {
    auto* win = Make<WinPopup>("Win");
    LevelManager::currentLevel(950);
    win->OpenPopup();
    EXPECT_EQ(LevelManager::currentLevel(), 950);
}

TEST_F(PopupsTest, DoubledRewardWithoutAVideoOnlyPlaysTheNotReadyAnimation) {
    auto* win = Make<WinPopup>("Win");
    win->OpenPopup();
    win->X2_Reward();
    EXPECT_EQ(win->adsNotReadyPlays, 1);
    EXPECT_FALSE(win->processing);
    EXPECT_TRUE(win->canvasInteractable);
    EXPECT_EQ(CoinManager::totalCoin(), 1100);
}

TEST_F(PopupsTest, DoubledRewardPaysTwiceOnlyWhenTheAdIsWatched) {
    for (const bool watched : {true, false}) {
        // Each pass starts from fresh progression, so the coins paid in the watched pass do not
        // count in the unwatched one.
        ResetProgression();
        GameManager::generalConfig.coin_config.coin_reward = 100;
        CoinManager::totalCoin(1000);
        bool asked = false;
        GameLinks::haveReadyRewardVideo = [] { return true; };
        GameLinks::showRewardVideo = [&](std::function<void()> onEarn, std::function<void()> onClose,
                                         std::function<void()>) {
            asked = true;
            (watched ? onEarn : onClose)();
        };
        auto* win = Make<WinPopup>("Win");
        win->OpenPopup();
        EXPECT_TRUE(win->x2Interactable);
        win->X2_Reward();
        // The label counts from 1000 to 1200, the reward twice, although the wallet holds only
        // 1100 until the ad is earned.
        Seconds(1.5f);
        // The label shows the doubled total before the ad.
        EXPECT_EQ(win->coinNumb(), 1200);
        Seconds(0.4f);
        EXPECT_TRUE(asked);
        EXPECT_EQ(CoinManager::totalCoin(), watched ? 1200 : 1100) << "watched " << watched;
        EXPECT_FALSE(win->IsOpen());
    }
}

TEST_F(PopupsTest, RefillForAnAdAddsALifeAndAnUnwatchedAdLeavesTheButtonUsable) {
    auto* popup = Make<NoHeartLeft>("NoHeartLeft");
    LifeSystem::totalLives(2);
    NoHeartLeft::isRefill = true;
    bool watch = false;
    int asked = 0;
    GameLinks::haveReadyRewardVideo = [] { return true; };
    GameLinks::showRewardVideo = [&](std::function<void()> onEarn, std::function<void()> onClose,
                                     std::function<void()>) {
        ++asked;
        (watch ? onEarn : onClose)();
    };
    popup->OpenPopup();
    EXPECT_TRUE(popup->refillInteractable);
    popup->RefillWithAds();
    // The closing callback clears the flag too; the second press then reaches the ad link again,
    // which makes asked 2.
    EXPECT_FALSE(popup->showingAds);
    EXPECT_EQ(LifeSystem::totalLives(), 2);
    watch = true;
    popup->RefillWithAds();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(LifeSystem::totalLives(), 3);
    EXPECT_TRUE(popup->IsOpen());  // below 5 the top-up stays open
}

TEST_F(PopupsTest, RetryWithTwoLivesAfterAFailureLeadsHome) {
    auto* retry = Make<RetryPopup>("Retry");
    LifeSystem::totalLives(2);
    // After a time-out, opening the popup itself takes a life (2 to 1) and confirming takes the
    // next (1 to 0), so the button offers giving up instead of a retry.
    GameManager::state = GameState::TimeOut;
    retry->OpenPopup();
    EXPECT_EQ(LifeSystem::totalLives(), 1);
    EXPECT_EQ(retry->topDes, "You run out of hearts");
    EXPECT_TRUE(retry->giveupTextShown);
    EXPECT_FALSE(retry->retryTextShown);
    retry->OkButton();
    EXPECT_EQ(LifeSystem::totalLives(), 0);
}

TEST_F(PopupsTest, RetryFromTheReplayButtonTakesNoLifeUntilConfirmed) {
    auto* retry = Make<RetryPopup>("Retry");
    LifeSystem::totalLives(3);
    GameManager::state = GameState::Idle;
    retry->OpenPopup();
    EXPECT_EQ(LifeSystem::totalLives(), 3);
    EXPECT_EQ(retry->topDes, "Do you want to retry?");
    GameManager::generalConfig.back_home.on = false;
    retry->OkButton();
    EXPECT_EQ(LifeSystem::totalLives(), 2);
    EXPECT_EQ(DataManager::data.lives, 2);
}

TEST_F(PopupsTest, RefillNeedsTheFullPriceAndTheNoLivesPopupClosesWhenALifeComes) {
    auto* popup = Make<NoHeartLeft>("NoHeartLeft");
    Frames(1);
    LifeSystem::totalLives(0);
    NoHeartLeft::isRefill = false;
    // One coin below the price of 900: the press must change neither coins nor lives and must
    // leave the popup open.
    CoinManager::totalCoin(899);
    popup->OpenPopup();
    popup->RefillWithCoin();
    EXPECT_EQ(CoinManager::totalCoin(), 899);
    EXPECT_EQ(LifeSystem::totalLives(), 0);
    EXPECT_TRUE(popup->IsOpen());
    // The countdown's life closes it.
    LifeSystem::totalLives(1);
    // No frame runs in between: changing the life count closes the popup and rewrites its heart
    // text within the setter call.
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(popup->heartText, "1");
    NoHeartLeft::isRefill = true;
    // Exactly the price is enough and empties the wallet; in top-up mode it buys one life, 1 to 2,
    // and the popup closes.
    CoinManager::totalCoin(900);
    popup->OpenPopup();
    popup->RefillWithCoin();
    EXPECT_EQ(CoinManager::totalCoin(), 0);
    EXPECT_EQ(LifeSystem::totalLives(), 2);
    EXPECT_FALSE(popup->IsOpen());
}

}  // namespace
}  // namespace plexo::testing
