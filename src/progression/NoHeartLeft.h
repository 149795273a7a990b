#pragma once
// Out of hearts (or topping up): one life for 900 coins or for a rewarded ad.
#include <string>

#include "progression/BasePopup.h"
#include "progression/Event.h"

namespace plexo {

class NoHeartLeft : public BasePopup {
public:
    static inline bool isRefill = false;  // opened to top up, not because lives are gone
    bool showingAds = false;

    ~NoHeartLeft() override;
    void Start() override;
    void OpenPopup() override;
    void CheckLifeAvailable(int32_t lives);
    // Buttons.
    void RefillWithCoin();
    void RefillWithAds();
    void OnErnRewardVideo();
    void OnNoAds();

    bool noHeartLeftShown = true;  // title and button of the no-lives variant
    bool refillHeartShown = false; // title and button of the top-up variant
    std::string heartText;
    bool refillInteractable = false;  // refillCanvasGroup
    bool refillShadowShown = true;
    bool refillLoadingShown = true;

    static void Reset() { isRefill = false; }

private:
    void RefreshAdButton();
    engine::Routine WaitRewardReady();
    Event<int32_t>::Id lifeSub_ = 0;
};

}  // namespace plexo
