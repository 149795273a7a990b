#pragma once
// The level-won popup: pays the coin reward at once, advances the level,
// returns the life deposit, then Continue (interstitial) or a doubled reward
// (rewarded ad) after the coins fly into the counter.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "progression/BasePopup.h"

namespace plexo {

class WinPopup : public BasePopup {
public:
    static constexpr int kCoinImages = 7;
    static constexpr float coinFlyTime = 0.7f;

    // The label over the coin count; setting it restarts the coin icon's bounce.
    int32_t coinNumb() const { return c_; }
    void coinNumb(int32_t v);

    bool processing = false;

    void Start() override;
    void OpenPopup() override;
    void Continue();
    void X2_Reward();
    void onEarnReward();
    void OnNoAds();
    void OnCloseAds();

    // What the popup shows.
    std::vector<std::string> priceText = std::vector<std::string>(2);  // "+R", "+2R"
    std::string coinText;
    bool x2Interactable = false;  // x2canvasGroup
    bool x2ShadowShown = false;
    bool x2LoadingShown = false;
    bool continueShadowShown = false;
    bool canvasInteractable = true;  // the popup's hit-testing
    int32_t coinIconBounces = 0;     // restarts of the coin icon's animation
    int32_t adsNotReadyPlays = 0;    // plays of the not-ready animation
    struct CoinImage {
        bool shown = false;
        engine::Vec2 start;
        float progress = 0.0f;  // 0 at the start point, 1 at targetPoint
    };
    std::array<CoinImage, kCoinImages> coinEffects;
    engine::Vec2 continueStart{0, -330};
    engine::Vec2 x2Start{0, -160};
    engine::Vec2 targetPoint{-170, 240};

    static int32_t Reward();

private:
    engine::Routine CoinEffect(engine::Vec2 start, int32_t gain, std::function<void()> onContinue);
    engine::Routine WaitRewardReady();
    void RefreshX2();
    int32_t c_ = 0;
};

}  // namespace plexo
