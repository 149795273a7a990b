/*
 * Settles a won level and leads on to the next level or home. Coins, level and deposit are settled
 * on opening, so the coin flight afterwards only moves the label. Both buttons run CoinEffect,
 * whose callback asks for an ad, and the ad's callbacks end in OnCloseAds, which closes the popup
 * and navigates. The processing flag turns away further presses from the start of the flight until
 * that end, or until no ad could be shown.
 */
#include "progression/WinPopup.h"

#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "platform/engine/Tween.h"
#include "progression/CoinManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"

namespace plexo {

int32_t WinPopup::Reward() { return GameLinks::Config().coin_config.coin_reward; }

void WinPopup::coinNumb(int32_t v) {
    c_ = v;
    coinText = std::to_string(v);
    ++coinIconBounces;
}

void WinPopup::Start() {
    const int32_t reward = Reward();
    // Odd entries show the doubled reward: 40 gives "+40" and "+80". The sum is made in 64 bits so
    // doubling cannot overflow.
    for (size_t i = 0; i < priceText.size(); ++i)
        priceText[i] = "+" + std::to_string(i % 2 == 1 ? int64_t{reward} * 2 : int64_t{reward});
}

void WinPopup::OpenPopup() {
    Show();
    canvasInteractable = true;
    processing = false;
    continueShadowShown = x2ShadowShown = false;
    const int32_t level = GameLinks::CurrentLevel();
    // Read before the reward is added, so the label starts at the old balance and the flight can
    // count it up.
    coinNumb(CoinManager::totalCoin());
    if (level == 1) GameLinks::LogEvent("Tuto_Completed");
    CoinManager::Add(Reward());
    // The last level stays where it is, and a level below zero counts as zero, so -1 leads to 1.
    LevelManager::currentLevel(level >= GlobalValues::maxLevel ? GlobalValues::maxLevel : std::max(level, 0) + 1);
    // The life deposit taken when the level opened or its clock started comes
    // back, if this attempt took one.
    LifeSystem::ReturnDeposit();
    GameLinks::State(GameState::Win);
    RefreshX2();
    if (!x2Interactable) StartRoutine(WaitRewardReady());
    GameLinks::LogEventLevelEnd(level, "Normal", true);
}

void WinPopup::RefreshX2() {
    x2Interactable = GameLinks::HaveReadyRewardVideo();
    x2ShadowShown = !x2Interactable;
    x2LoadingShown = !x2Interactable;
}

engine::Routine WinPopup::WaitRewardReady() {
    while (IsOpen() && !x2Interactable) {
        co_await engine::Wait(1.0f);
        // The popup may have closed during the wait.
        if (!IsOpen()) co_return;
        RefreshX2();
    }
}

void WinPopup::Continue() {
    if (processing) return;
    continueShadowShown = true;
    canvasInteractable = false;
    StartRoutine(CoinEffect(continueStart, Reward(), [this] { GameLinks::ShowInterstitial([this] { OnCloseAds(); }); }));
}

void WinPopup::X2_Reward() {
    if (processing) return;
    if (!GameLinks::HaveReadyRewardVideo()) {
        ++adsNotReadyPlays;
        return;
    }
    canvasInteractable = false;
    x2ShadowShown = true;
    // The label gains twice the reward because the first share is already in the wallet;
    // onEarnReward adds the second.
    StartRoutine(CoinEffect(x2Start, ranges::AddClamped(Reward(), Reward(), 0, CoinManager::maxCoins), [this] {
        GameLinks::ShowRewardVideo([this] { onEarnReward(); }, [this] { OnCloseAds(); }, [this] {
            OnNoAds();
            // No ad after all: the popup stays usable, showing what the wallet holds.
            processing = false;
            canvasInteractable = true;
            x2ShadowShown = false;
            coinNumb(CoinManager::totalCoin());
            RefreshX2();
        });
    }));
}

void WinPopup::onEarnReward() {
    CoinManager::Add(Reward());
    OnCloseAds();
}

void WinPopup::OnNoAds() { ++adsNotReadyPlays; }

void WinPopup::OnCloseAds() {
    processing = false;
    continueShadowShown = false;
    x2ShadowShown = false;
    ClosePopup();
    if (GameLinks::Config().back_home.on) {
        GameLinks::OpenHome();
    } else {
        GameLinks::OpenNextLevel();
    }
}

engine::Routine WinPopup::CoinEffect(engine::Vec2 start, int32_t gain, std::function<void()> onContinue) {
    processing = true;
    for (CoinImage& img : coinEffects) {
        img.start = start;
        img.progress = 0.0f;
    }
    // Fixed before the first coin lands, since each landing changes the label.
    const int32_t total = ranges::AddClamped(coinNumb(), gain, 0, CoinManager::maxCoins);
    // Whole division drops the remainder: a gain of 40 over 7 coins gives steps of 5, or 35, and
    // the final total supplies the other 5.
    const int32_t step = coinEffects.empty() ? 0 : gain / static_cast<int32_t>(coinEffects.size());
    for (size_t i = 0; i < coinEffects.size(); ++i) {
        coinEffects[i].shown = true;
        engine::Tweens::To([this, i] { return coinEffects[i].progress; },
                           [this, i](float v) { coinEffects[i].progress = v; }, 1.0f, coinFlyTime, this)
            .OnComplete([this, i, step] {
                coinNumb(ranges::AddClamped(coinNumb(), step, 0, CoinManager::maxCoins));
                coinEffects[i].shown = false;
            });
        co_await engine::Wait(0.1f);
    }
    // With the 0.1 s before it, this outlasts the last coin's 0.7 s flight, so no late landing
    // adds its step on top of the total.
    co_await engine::Wait(0.7f);
    coinNumb(total);
    co_await engine::Wait(0.3f);
    if (onContinue) onContinue();
}

}  // namespace plexo
