/*
 * Holds the state that an ad adapter shares with its callers and leaves the network work to
 * virtual methods. An adapter is given its ids through Initialize and can get new ones through
 * OnRemoteConfigFetched. Once the network is ready, InitAll or InitAdsRoutine calls the Init
 * method of five enabled formats; the collapsible and rectangle banners are not part of that
 * sequence. From then on callers use the Show, Hide and Request methods, while the loading flags
 * and held callbacks link each request to the network's later answer.
 */
#pragma once
// The contract of an ad network adapter: per format the switches, ad-unit ids,
// loading flags, pending callbacks and load times, and the operations every
// concrete adapter implements for the seven formats it may serve.
#include <functional>
#include <memory>

#include "ads/ActionShowAds.h"
#include "ads/Ads_Config.h"
#include "ads/AdsUnit.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Routine.h"
#include "services/VeyClock.h"

namespace plexo {

class BaseVeyAds : public engine::Behaviour {
public:
    using Callback = std::function<void()>;
    using BoolCallback = std::function<void(bool)>;

    // VeyAdmob sets this once its SDK has started; until then its Load methods return without
    // doing anything.
    bool Inited = false;
    // Placement of the latest full-screen show, kept so that a paid event arriving later can name
    // it.
    ActionShowAds ActionShowAdsName = ActionShowAds::Banner_Impression;
    // May be null; VeyAdmob checks it before reading ids and then keeps the ones it has.
    std::shared_ptr<Ads_Config> ads_Config;
    AdsNetwork Network = AdsNetwork::admob;
    bool IsTest = false;

    bool EnableBanner = false;
    AdsUnit BannerID;
    bool IsBannerShowing = false;
    // In VeyAdmob a true value stops further load requests for this banner.
    bool isBannerLoaded = false;
    // True from the request until the load succeeds or fails, which keeps two requests from
    // overlapping.
    bool isLoadingBanner = false;

    // When either this or the rectangle banner is enabled, VeyAdmob lets the fetched config pick
    // one and turns the other off.
    bool EnableCollapsibleBanner = false;
    AdsUnit CollapsibleBannerID;
    bool IsCollapsibleBannerShowing = false;
    bool isCollapsibleBannerLoaded = false;
    bool isLoadingCollapsibleBanner = false;

    bool EnableRectangleBanner = false;
    AdsUnit rectangleBannerId;
    bool IsRectangleBannerShowing = false;
    bool isRectangleBannerLoaded = false;
    bool isLoadingRectangleBanner = false;

    bool EnableInterstitial = false;
    bool isLoadingInterstitial = false;
    // Held from the show request until the ad closes or fails to show, then cleared.
    Callback OnInterstitialCloseAction;
    AdsUnit InterstitialID;
    // Starts at the minimum time and is set on each successful load; VeyAdmob measures the ad's
    // age from it.
    engine::DateTime LastTimeInterstitialLoaded = VeyClock::MinValue;

    bool EnableRewardVideo = false;
    bool isLoadingRewardVideo = false;
    Callback OnRewardVideoCloseAction;
    Callback OnRewardVideoFailedToShowAction;
    // Runs in place of the close callback when the reward was granted.
    Callback OnRewardVideoEarnAction;
    AdsUnit RewardVideoID;
    engine::DateTime LastTimeRewardVideoLoaded = VeyClock::MinValue;

    bool EnableAppOpen = false;
    bool isLoadingAppOpen = false;
    Callback OnAppOpenCloseAction;
    Callback OnAppOpenFailedToShowAction;
    AdsUnit AppOpenID;
    engine::DateTime LastTimeAppOpenLoaded = VeyClock::MinValue;

    bool EnableRewardedInterstitial = false;
    bool isLoadingRewardedInter = false;
    // The argument says whether the player earned the reward.
    BoolCallback OnRewardedInterstitialCloseAction;
    Callback OnRewardedInterstitialFailedToShowAction;
    AdsUnit RewardedInterstitialID;
    engine::DateTime LastTimeRewardedInterstitialLoaded = VeyClock::MinValue;

    virtual void Initialize(bool isTest, std::shared_ptr<Ads_Config> config) = 0;
    virtual void OnRemoteConfigFetched(std::shared_ptr<Ads_Config> config) = 0;

    virtual bool HaveReadyBanner() = 0;
    virtual void InitBanner() = 0;
    virtual void LoadBanner() = 0;
    virtual void RegisterBannerEvents() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual float GetBannerHeight() = 0;
    // Loads again only when no banner has loaded yet, so callers may invoke it freely.
    virtual void RequestBannerOnUserAction() = 0;

    virtual bool HaveReadyCollapsibleBanner() = 0;
    virtual void InitCollapsibleBanner() = 0;
    virtual void LoadCollapsibleBanner() = 0;
    virtual void RegisterCollapsibleBannerEvents() = 0;
    virtual void ShowCollapsibleBanner() = 0;
    virtual void HideCollapsibleBanner() = 0;
    virtual void DestroyCollapsibleBanner() = 0;
    virtual void RequestCollapsibleBannerOnUserAction() = 0;

    virtual bool HaveReadyRectangleBanner() = 0;
    virtual void InitRectangleBanner() = 0;
    virtual void LoadRectangleBanner() = 0;
    virtual void RegisterRectangleBannerEvents() = 0;
    virtual void ShowRectangleBanner() = 0;
    virtual void HideRectangleBanner() = 0;
    virtual void DestroyRectangleBanner() = 0;
    virtual void RequestRectangleBannerOnUserAction() = 0;

    virtual bool HaveReadyInterstitial() = 0;
    virtual void InitInterstitial() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void RegisterInterstitialEvents() = 0;
    // VeyAdmob also runs onClose when no ad is ready or the show fails, so a caller can continue
    // its flow from that one callback.
    virtual void ShowInterstitial(Callback onClose, ActionShowAds actionShowAdsName) = 0;
    virtual void RequestInterstitialOnUserAction() = 0;

    virtual bool HaveReadyRewardVideo() = 0;
    virtual void InitRewardVideo() = 0;
    virtual void LoadRewardVideo() = 0;
    virtual void RegisterRewardVideoEvents() = 0;
    // In VeyAdmob onNoAds covers both cases without an ad: none ready, and a failed show.
    virtual void ShowRewardVideo(Callback onEarnReward, Callback onClose, Callback onNoAds,
                                 ActionShowAds actionShowAdsName) = 0;
    virtual void RequestRewardVideoOnUserAction() = 0;

    virtual bool HaveReadyAppOpen() = 0;
    virtual void InitAppOpen() = 0;
    virtual void LoadAppOpen() = 0;
    virtual void RegisterAppOpenEvents() = 0;
    virtual void ShowAppOpen(Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName) = 0;
    virtual void RequestAppOpenOnUserAction() = 0;

    virtual bool HaveReadyRewardedInterstitial() = 0;
    virtual void InitRewardedInterstitial() = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void RegisterRewardedInterstitialEvents() = 0;
    // VeyAdmob calls onClose with false when no ad is ready, and onFailedToShow when a started
    // show fails.
    virtual void ShowRewardedInterstitial(BoolCallback onClose, Callback onFailedToShow,
                                          ActionShowAds actionShowAdsName) = 0;
    virtual void RequestRewardedInterstitialOnUserAction() = 0;

    // Starts InitAdsRoutine.
    void InitAll();
    // Banner, then one second of game time, interstitial, one more second,
    // then rewarded video, app-open and rewarded interstitial.
    engine::Routine InitAdsRoutine();
};

}  // namespace plexo
