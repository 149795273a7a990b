#include "ads/BaseVeyAds.h"

#include "services/ServiceTimer.h"

namespace plexo {

BaseVeyAds::~BaseVeyAds() = default;

void BaseVeyAds::InitAll() { InitAdsRoutine(); }

void BaseVeyAds::InitAdsRoutine() {
    std::weak_ptr<char> alive = alive_;
    if (EnableBanner) InitBanner();
    ServiceTimer::After(
        1.0,
        [this, alive] {
            if (!alive.lock()) return;
            if (EnableInterstitial) InitInterstitial();
            ServiceTimer::After(
                1.0,
                [this, alive] {
                    if (!alive.lock()) return;
                    if (EnableRewardVideo) InitRewardVideo();
                    if (EnableAppOpen) InitAppOpen();
                    if (EnableRewardedInterstitial) InitRewardedInterstitial();
                },
                /*realTime=*/false);
        },
        /*realTime=*/false);
}

}  // namespace plexo
