#pragma once
// The ad placement policy: the game asks here for every ad. It keeps the
// adapters in priority order, judges level thresholds, capping times and on
// flags from the ads_config record, covers the screen for one second before
// every full-screen ad, shows an app-open ad when the player comes back, and
// keeps the persisted impression counters.
#include <functional>
#include <memory>
#include <vector>

#include "ads/ActionShowAds.h"
#include "ads/Ads_Config.h"
#include "ads/BaseVeyAds.h"
#include "ads/VeyAdsSaveData.h"
#include "services/BaseVEYUnit.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "services/VeyClock.h"

namespace plexo {

class VeyAds : public BaseVEYUnit {
public:
    using Callback = std::function<void()>;
    using BoolCallback = std::function<void(bool)>;

    bool IsTest = false;
    engine::Node* groupLoading = nullptr;  // scene
    bool LockAppOpenAds = false;
    std::vector<AdsNetwork> Networks;
    Ads_Network_Config NetworkData;
    std::shared_ptr<Ads_Config> ads_Config;
    std::vector<BaseVeyAds*> ListAdsControl;
    bool fetchSuccess = false;
    engine::DateTime TimeStartPause = VeyClock::MinValue;

    static inline VeyAdsSaveData AdsSaveData;
    static inline engine::DateTime LastTimeShowInterstitial = VeyClock::MinValue;
    static inline engine::DateTime LastTimeShowRewardVideo = VeyClock::MinValue;
    static inline engine::DateTime LastTimeShowRewardedInterstitial = VeyClock::MinValue;
    static inline engine::DateTime LastTimeShowAppOpenAd = VeyClock::MinValue;

    // Start-up, once, when the unit's object first becomes active.
    void Awake() override;
    void OnApplicationFocus(bool focus) override;

    void Init(bool isTestMode) override;
    void OnRemoteConfigFetchComplete(bool success);

    void ShowInterstitial(Callback onClose, ActionShowAds actionShowAdsName);
    void ShowRewardVideo(Callback OnEarnReward, Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName);
    void ShowRewardedInterstitial(BoolCallback onClose, Callback onFailedToShow, ActionShowAds actionShowAdsName);
    void ShowAppOpen(Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName);

    bool HaveReadyInterstitial();
    bool HaveReadyRewardVideo();
    bool HaveReadyRewardedInterstitial();
    bool HaveReadyAppOpen();

    void ShowBanner();
    void HideBanner();
    float GetBannerHeight();
    void DestroyBanner();
    void ShowBigBanner();
    void HideBigBanner();
    void ShowCollapsibleBanner();
    void ShowRectangleBanner();
    void HideCollapsibleBanner();
    void HideRectangleBanner();

    void RequestAdsOnUserAction();
    void RequestBannerOnUserAction();
    void RequestInterstitialOnUserAction();
    void RequestRewardVideoOnUserAction();
    void RequestRewardedInterstitialOnUserAction();
    void RequestAppOpenOnUserAction();
    void RequestCollapsibleBannerOnUserAction();
    void RequestRectanbleBannerOnUserAction();
    void RequestBigBannerOnUserAction();

    // The placement decisions made so far (read by plexo-sim's state).
    struct Decision {
        std::string placement;  // "interstitial", "reward_video", ...
        std::string action;     // ActionShowAds name
        std::string outcome;    // "shown", "capped", "level", "no_ads", ...
    };
    static inline std::vector<Decision> decisions;

    static void ResetStatics();

private:
    const Ads_Config& Config() const;
    void Decide(const char* placement, ActionShowAds action, const char* outcome);
    engine::Routine ShowInterstitialCrt(engine::ObjectRef<BaseVeyAds> adapter, Callback onClose,
                                        ActionShowAds actionShowAdsName);
    engine::Routine ShowRewardVideoCrt(engine::ObjectRef<BaseVeyAds> adapter, Callback OnEarnReward, Callback onClose,
                                       Callback onNoAds, ActionShowAds actionShowAdsName);
    engine::Routine ShowRewardedInterstitialCrt(engine::ObjectRef<BaseVeyAds> adapter, BoolCallback onClose,
                                                Callback onFailedToShow, ActionShowAds actionShowAdsName);
    engine::Routine ShowAppOpenAdsWhenFocus();
    void SetLoading(bool on);

    bool started_ = false;
};

}  // namespace plexo
