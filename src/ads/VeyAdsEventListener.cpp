/*
 * Empties the ad event hub so that a second run in the same process starts without the subscribers
 * of the first. The events are static members, so their subscriptions last as long as the process
 * unless they are removed. The clearing is written out event by event, because nothing registers
 * the events in a common list. An event added to the class therefore needs its own line here, or
 * its old subscribers stay attached.
 */
#include "ads/VeyAdsEventListener.h"

namespace plexo {

void VeyAdsEventListener::ResetStatics() {
    OnBannerShowAction.Clear();
    OnBannerHideAction.Clear();
    OnBannerLoadedAction.Clear();
    OnBannerFailedToLoadAction.Clear();
    OnBannerPaidAction.Clear();
    OnBannerClickAction.Clear();
    OnBannerImpressionAction.Clear();
    OnBannerOpenAction.Clear();
    OnBannerCloseAction.Clear();
    OnRectangleBannerShowAction.Clear();
    OnRectangleBannerHideAction.Clear();
    OnRectangleBannerLoadedAction.Clear();
    OnRectangleBannerFailedToLoadAction.Clear();
    OnRectangleBannerPaidAction.Clear();
    OnRectangleBannerClickAction.Clear();
    OnRectangleBannerImpressionAction.Clear();
    OnRectangleBannerOpenAction.Clear();
    OnRectangleBannerCloseAction.Clear();
    // Collapsible banners have just a show and a hide event, so this group is complete with two
    // lines.
    OnCollapsibleBannerShowAction.Clear();
    OnCollapsibleBannerHideAction.Clear();
    // Subscribers must attach after the reset, not before it, since clearing does not tell old and
    // new subscriptions apart.
    OnInterstitialShowAction.Clear();
    OnInterstititalCloseAction.Clear();
    OnInterstitialLoadedAction.Clear();
    OnInterstitialFailedToLoadAction.Clear();
    OnInterstitialPaidAction.Clear();
    OnInterstitialImpressionAction.Clear();
    OnInterstitialClickAction.Clear();
    OnInterstitialFailedToShowAction.Clear();
    OnRewardVideoShowAction.Clear();
    OnRewardVideoCloseAction.Clear();
    OnRewardVideoLoadedAction.Clear();
    OnRewardVideoFailedToLoadAction.Clear();
    OnRewardVideoPaidAction.Clear();
    OnRewardVideoImpressionAction.Clear();
    OnRewardVideoClickAction.Clear();
    OnRewardVideoRewardAction.Clear();
    OnRewardVideoFailedToShowAction.Clear();
    OnAppOpenShowAction.Clear();
    OnAppOpenCloseAction.Clear();
    OnAppOpenLoadedAction.Clear();
    OnAppOpenFailedToLoadAction.Clear();
    OnAppOpenPaidAction.Clear();
    OnAppOpenImpressionAction.Clear();
    OnAppOpenClickAction.Clear();
    OnAppOpenFailedToShowAction.Clear();
    OnRewardedInterstitialShowAction.Clear();
    OnRewardedInterstitialCloseAction.Clear();
    OnRewardedInterstitialLoadedAction.Clear();
    OnRewardedInterstitialFailedToLoadAction.Clear();
    OnRewardedInterstitialPaidAction.Clear();
    OnRewardedInterstitialImpressionAction.Clear();
    OnRewardedInterstitialClickAction.Clear();
    OnRewardedInterstitialRewardAction.Clear();
    OnRewardedInterstitialFailedToShowAction.Clear();
}

}  // namespace plexo
