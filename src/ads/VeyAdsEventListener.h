/*
 * Connects the code that shows ads with the code that reacts to them, so neither needs a pointer
 * to the other. Everything is static: an adapter raises an event of the matching ad format, and
 * the subscribers run inside that call, before the adapter continues. Paid events carry a
 * VeyAdsAdValue and failure events a VeyAdsAdError, while the others only signal that something
 * happened. The subscriptions are shared by the whole process until ResetStatics clears them.
 */
#pragma once
// The process-wide hub of ad events. Adapters raise them on the main thread;
// subscribers are called synchronously, in subscription order.
#include "ads/VeyAdsAdValue.h"
#include "platform/engine/Event.h"

namespace plexo {

class VeyAdsEventListener {
public:
    static inline engine::Event<> OnBannerShowAction;
    static inline engine::Event<> OnBannerHideAction;
    static inline engine::Event<> OnBannerLoadedAction;
    // The payload is passed by const reference to avoid a copy per subscriber. A subscriber that
    // needs it after its call returns should keep its own copy.
    static inline engine::Event<const VeyAdsAdError&> OnBannerFailedToLoadAction;
    // Separate from the impression event, which has no payload: revenue can only be read from this
    // one.
    static inline engine::Event<const VeyAdsAdValue&> OnBannerPaidAction;
    static inline engine::Event<> OnBannerClickAction;
    static inline engine::Event<> OnBannerImpressionAction;
    static inline engine::Event<> OnBannerOpenAction;
    static inline engine::Event<> OnBannerCloseAction;
    // Rectangle banners repeat the nine banner events under their own names, so a subscriber to
    // the plain banner events does not hear them.
    static inline engine::Event<> OnRectangleBannerShowAction;
    static inline engine::Event<> OnRectangleBannerHideAction;
    static inline engine::Event<> OnRectangleBannerLoadedAction;
    static inline engine::Event<const VeyAdsAdError&> OnRectangleBannerFailedToLoadAction;
    static inline engine::Event<const VeyAdsAdValue&> OnRectangleBannerPaidAction;
    static inline engine::Event<> OnRectangleBannerClickAction;
    static inline engine::Event<> OnRectangleBannerImpressionAction;
    static inline engine::Event<> OnRectangleBannerOpenAction;
    static inline engine::Event<> OnRectangleBannerCloseAction;
    // There is no load, paid or click event for collapsible banners here, only show and hide.
    static inline engine::Event<> OnCollapsibleBannerShowAction;
    static inline engine::Event<> OnCollapsibleBannerHideAction;
    static inline engine::Event<> OnInterstitialShowAction;
    // The spelling "Interstitital" is part of the name; every use has to match it.
    static inline engine::Event<> OnInterstititalCloseAction;
    static inline engine::Event<> OnInterstitialLoadedAction;
    static inline engine::Event<const VeyAdsAdError&> OnInterstitialFailedToLoadAction;
    static inline engine::Event<const VeyAdsAdValue&> OnInterstitialPaidAction;
    static inline engine::Event<> OnInterstitialImpressionAction;
    static inline engine::Event<> OnInterstitialClickAction;
    // Full-screen formats can fail twice, at loading and at showing, and each failure has its own
    // event with an error. The banner groups only have the loading one.
    static inline engine::Event<const VeyAdsAdError&> OnInterstitialFailedToShowAction;
    static inline engine::Event<> OnRewardVideoShowAction;
    static inline engine::Event<> OnRewardVideoCloseAction;
    static inline engine::Event<> OnRewardVideoLoadedAction;
    static inline engine::Event<const VeyAdsAdError&> OnRewardVideoFailedToLoadAction;
    static inline engine::Event<const VeyAdsAdValue&> OnRewardVideoPaidAction;
    static inline engine::Event<> OnRewardVideoImpressionAction;
    static inline engine::Event<> OnRewardVideoClickAction;
    // Raised apart from the close event, so a subscriber interested in the earned reward listens
    // here and not to the closing of the ad.
    static inline engine::Event<> OnRewardVideoRewardAction;
    static inline engine::Event<const VeyAdsAdError&> OnRewardVideoFailedToShowAction;
    static inline engine::Event<> OnAppOpenShowAction;
    static inline engine::Event<> OnAppOpenCloseAction;
    static inline engine::Event<> OnAppOpenLoadedAction;
    static inline engine::Event<const VeyAdsAdError&> OnAppOpenFailedToLoadAction;
    static inline engine::Event<const VeyAdsAdValue&> OnAppOpenPaidAction;
    static inline engine::Event<> OnAppOpenImpressionAction;
    static inline engine::Event<> OnAppOpenClickAction;
    static inline engine::Event<const VeyAdsAdError&> OnAppOpenFailedToShowAction;
    static inline engine::Event<> OnRewardedInterstitialShowAction;
    static inline engine::Event<> OnRewardedInterstitialCloseAction;
    static inline engine::Event<> OnRewardedInterstitialLoadedAction;
    static inline engine::Event<const VeyAdsAdError&> OnRewardedInterstitialFailedToLoadAction;
    static inline engine::Event<const VeyAdsAdValue&> OnRewardedInterstitialPaidAction;
    static inline engine::Event<> OnRewardedInterstitialImpressionAction;
    static inline engine::Event<> OnRewardedInterstitialClickAction;
    // Rewarded interstitials have their own reward event; subscribing to the reward video one does
    // not cover them.
    static inline engine::Event<> OnRewardedInterstitialRewardAction;
    static inline engine::Event<const VeyAdsAdError&> OnRewardedInterstitialFailedToShowAction;

    // Drops every subscriber (fresh run in one process).
    static void ResetStatics();
};

}  // namespace plexo
