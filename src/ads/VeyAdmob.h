#pragma once
// The adapter over the ad-mediation SDK (tagged admob): the consent gate and
// the SDK start-up, the four full-screen formats with their readiness, expiry,
// show and events, the three banner kinds and the banner-height announcement
// the main menu makes room with. Every SDK callback is handled on the SDK's
// main-thread queue, a frame after it arrives; the earned-reward callbacks run
// at once (the SDK raises them on the main thread).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/BaseVeyAds.h"
#include "ads/VeyAdsAdValue.h"
#include "platform/engine/Event.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/MobileAds.h"

namespace plexo {

class VeyAdmob : public BaseVeyAds {
public:
    VeyAdmob() { Network = AdsNetwork::admob; }
    ~VeyAdmob() override;

    // Full-screen formats.
    std::shared_ptr<sdk::InterstitialAd> _interstitial;
    std::shared_ptr<sdk::RewardedAd> _rewardVideo;
    bool canRewardByVideo = false;
    std::shared_ptr<sdk::AppOpenAd> _appOpen;
    std::shared_ptr<sdk::RewardedInterstitialAd> _rewardedInterstitial;
    bool canRewardByRewardedInterstitial = false;

    // Consent and banners.
    bool canRequestAds = false;
    std::unique_ptr<sdk::BannerView> collapsibleBanner;
    std::unique_ptr<sdk::BannerView> _rectangleBannerView;
    std::unique_ptr<sdk::BannerView> _bannerView;
    bool isShowedBanner = false;
    bool hasShowBanner = false;

    // Told the standard banner's height in pixels (the main menu's room).
    static inline engine::Event<float> onConfigBannerHeight;
    // Set when the standard banner view is first made, and after its first load.
    static inline bool isConfigBannerHeight = false;

    // The analytics unit's LogEvent by EventName with no parameters, given the
    // member's name ("Interstitial_Expired"); wired by the scene, which knows
    // the analytics layer.
    static inline std::function<void(const std::string&)> logAnalyticsEvent;

    static void ResetStatics();

    // The consent gate, once, when the object first becomes active.
    void Awake() override;

    void Initialize(bool isTest, std::shared_ptr<Ads_Config> config) override;
    void OnRemoteConfigFetched(std::shared_ptr<Ads_Config> config) override;

    bool HaveReadyBanner() override;
    void InitBanner() override;
    void LoadBanner() override;
    void RegisterBannerEvents() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    float GetBannerHeight() override;
    void RequestBannerOnUserAction() override;

    bool HaveReadyCollapsibleBanner() override;
    void InitCollapsibleBanner() override;
    void LoadCollapsibleBanner() override;
    void RegisterCollapsibleBannerEvents() override;
    void ShowCollapsibleBanner() override;
    void HideCollapsibleBanner() override;
    void DestroyCollapsibleBanner() override;
    void RequestCollapsibleBannerOnUserAction() override;

    bool HaveReadyRectangleBanner() override;
    void InitRectangleBanner() override;
    void LoadRectangleBanner() override;
    void RegisterRectangleBannerEvents() override;
    void ShowRectangleBanner() override;
    void HideRectangleBanner() override;
    void DestroyRectangleBanner() override;
    void RequestRectangleBannerOnUserAction() override;

    bool HaveReadyInterstitial() override;
    void InitInterstitial() override;
    void LoadInterstitial() override;
    void RegisterInterstitialEvents() override;
    void ShowInterstitial(Callback onClose, ActionShowAds actionShowAdsName) override;
    void RequestInterstitialOnUserAction() override;

    bool HaveReadyRewardVideo() override;
    void InitRewardVideo() override;
    void LoadRewardVideo() override;
    void RegisterRewardVideoEvents() override;
    void ShowRewardVideo(Callback onEarnReward, Callback onClose, Callback onNoAds,
                         ActionShowAds actionShowAdsName) override;
    void RequestRewardVideoOnUserAction() override;

    bool HaveReadyAppOpen() override;
    void InitAppOpen() override;
    void LoadAppOpen() override;
    void RegisterAppOpenEvents() override;
    void ShowAppOpen(Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName) override;
    void RequestAppOpenOnUserAction() override;

    bool HaveReadyRewardedInterstitial() override;
    void InitRewardedInterstitial() override;
    void LoadRewardedInterstitial() override;
    void RegisterRewardedInterstitialEvents() override;
    void ShowRewardedInterstitial(BoolCallback onClose, Callback onFailedToShow,
                                  ActionShowAds actionShowAdsName) override;
    void RequestRewardedInterstitialOnUserAction() override;

    // Sets the ids from the record and applies the interstitial unit rule.
    void ConfigAdsId();
    // Below level_change_ads_id, with the rule on and a sub id set, the
    // platform's production interstitial id becomes the sub id.
    void ApplyInterstitialUnitRule();
    // Waits frame by frame for the consent service to allow ads, then starts the SDK.
    engine::Routine WaitForConsentUpdate();
    void InitAds();

    // The revenue record of one paid event. `held`: the format's ad (or
    // banner view) is still held; `response`: its response information.
    static VeyAdsAdValue MakeAdValue(const sdk::AdValue& value, bool held, const sdk::ResponseInfo* response,
                                     bool banner, const char* adFormat, ActionShowAds action, std::string unitId);
    static std::string ToJson(const VeyAdsAdValue& v);

private:
    void OnConsentUpdated(std::optional<sdk::FormError> error);
    void OnSdkInitialized(const sdk::InitializationStatus& status);
    void LogEventByName(const char* name);
    // Runs `handler` on this adapter at the SDK's next frame update, if it is still there.
    void Queue(std::function<void(VeyAdmob&)> handler);
    void ForwardBannerEvents(sdk::BannerView& view);
    // `action` on this adapter after `seconds` of game time.
    void After(float seconds, std::function<void(VeyAdmob&)> action);
    engine::Routine AfterRoutine(float seconds, std::function<void(VeyAdmob&)> action);
    void LockAppOpen();
    void CreateBannerView();
    void CreateCollapsibleBannerView();
    void CreateRectangleBannerView();
    void AnnounceBannerHeight(float height);

    bool consentStarted_ = false;
    bool waitingForConsent_ = false;
};

}  // namespace plexo
