#pragma once
// The process-wide hub of ad events. Adapters raise them on the main thread;
// subscribers are called synchronously, in subscription order.
#include "ads/VeyAdsAdValue.h"
#include "progression/Event.h"

namespace plexo {

class VeyAdsEventListener {
public:
    static inline Event<> OnBannerShowAction;
    static inline Event<> OnBannerHideAction;
    static inline Event<> OnBannerLoadedAction;
    static inline Event<const VeyAdsAdError&> OnBannerFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnBannerPaidAction;
    static inline Event<> OnBannerClickAction;
    static inline Event<> OnBannerImpressionAction;
    static inline Event<> OnBannerOpenAction;
    static inline Event<> OnBannerCloseAction;
    static inline Event<> OnRectangleBannerShowAction;
    static inline Event<> OnRectangleBannerHideAction;
    static inline Event<> OnRectangleBannerLoadedAction;
    static inline Event<const VeyAdsAdError&> OnRectangleBannerFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnRectangleBannerPaidAction;
    static inline Event<> OnRectangleBannerClickAction;
    static inline Event<> OnRectangleBannerImpressionAction;
    static inline Event<> OnRectangleBannerOpenAction;
    static inline Event<> OnRectangleBannerCloseAction;
    static inline Event<> OnCollapsibleBannerShowAction;
    static inline Event<> OnCollapsibleBannerHideAction;
    static inline Event<> OnInterstitialShowAction;
    static inline Event<> OnInterstititalCloseAction;
    static inline Event<> OnInterstitialLoadedAction;
    static inline Event<const VeyAdsAdError&> OnInterstitialFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnInterstitialPaidAction;
    static inline Event<> OnInterstitialImpressionAction;
    static inline Event<> OnInterstitialClickAction;
    static inline Event<const VeyAdsAdError&> OnInterstitialFailedToShowAction;
    static inline Event<> OnRewardVideoShowAction;
    static inline Event<> OnRewardVideoCloseAction;
    static inline Event<> OnRewardVideoLoadedAction;
    static inline Event<const VeyAdsAdError&> OnRewardVideoFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnRewardVideoPaidAction;
    static inline Event<> OnRewardVideoImpressionAction;
    static inline Event<> OnRewardVideoClickAction;
    static inline Event<> OnRewardVideoRewardAction;
    static inline Event<const VeyAdsAdError&> OnRewardVideoFailedToShowAction;
    static inline Event<> OnAppOpenShowAction;
    static inline Event<> OnAppOpenCloseAction;
    static inline Event<> OnAppOpenLoadedAction;
    static inline Event<const VeyAdsAdError&> OnAppOpenFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnAppOpenPaidAction;
    static inline Event<> OnAppOpenImpressionAction;
    static inline Event<> OnAppOpenClickAction;
    static inline Event<const VeyAdsAdError&> OnAppOpenFailedToShowAction;
    static inline Event<> OnRewardedInterstitialShowAction;
    static inline Event<> OnRewardedInterstitialCloseAction;
    static inline Event<> OnRewardedInterstitialLoadedAction;
    static inline Event<const VeyAdsAdError&> OnRewardedInterstitialFailedToLoadAction;
    static inline Event<const VeyAdsAdValue&> OnRewardedInterstitialPaidAction;
    static inline Event<> OnRewardedInterstitialImpressionAction;
    static inline Event<> OnRewardedInterstitialClickAction;
    static inline Event<> OnRewardedInterstitialRewardAction;
    static inline Event<const VeyAdsAdError&> OnRewardedInterstitialFailedToShowAction;

    // Drops every subscriber (fresh run in one process).
    static void ResetStatics();
};

}  // namespace plexo
