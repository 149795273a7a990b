#pragma once
// The records an adapter hands to the ad event hub: the revenue of one paid
// impression and a load or show error.
#include <cstdint>
#include <string>

#include "ads/ActionShowAds.h"

namespace plexo {

struct VeyAdsAdValue {
    AdsNetwork Mediation_Platform = AdsNetwork::admob;
    std::string Network;
    std::string Precision;  // "Unknown", "Estimated", "PublisherProvided" or "Precise"
    std::int64_t Valuemicros = 0;
    double Value = 0;  // Valuemicros / 1000000, divided in single precision
    std::string CurrencyCode;
    std::string Ad_Format;  // "banner", "inter", "rewarded", "app_open" or "rewarded_inter"
    std::string UnitID;
    ActionShowAds actionShowAds = ActionShowAds::Banner_Impression;
    std::string mediationGroupName;
    std::string mediationABTestName;
    std::string mediationABTestVariant;

    // The widening the revenue record uses: the division in float, then to double.
    static double ValueFromMicros(std::int64_t micros) {
        return static_cast<double>(static_cast<float>(micros) / 1000000.0f);
    }
};

struct VeyAdsAdError {
    std::string errorInfo;  // the SDK's error object as JSON text
};

}  // namespace plexo
