/*
 * Starts the enabled ad formats in steps one second apart, each step reading its switch only when
 * it is reached.
 */
#include "ads/BaseVeyAds.h"

namespace plexo {

void BaseVeyAds::InitAll() { StartRoutine(InitAdsRoutine()); }

engine::Routine BaseVeyAds::InitAdsRoutine() {
    if (EnableBanner) InitBanner();
    co_await engine::Wait(1.0f);
    if (EnableInterstitial) InitInterstitial();
    co_await engine::Wait(1.0f);
    // The last three formats start together, with no wait between them.
    if (EnableRewardVideo) InitRewardVideo();
    if (EnableAppOpen) InitAppOpen();
    if (EnableRewardedInterstitial) InitRewardedInterstitial();
}

}  // namespace plexo
