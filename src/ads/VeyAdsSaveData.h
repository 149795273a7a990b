#pragma once
// The persisted paid-impression counters and revenue, stored as one JSON
// object under "AdsSaveData".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace plexo {

struct VeyAdsSaveData {
    std::uint32_t InterstitialCount = 0;
    std::uint32_t BannerCount = 0;
    std::uint32_t RewardedVideoCount = 0;
    std::uint32_t AppOpenCount = 0;
    std::uint32_t RewardedInterstitialCount = 0;
    double InterstitialRevenue = 0;
    double BannerRevenue = 0;
    double RewardedVideoRevenue = 0;
    double AppOpenRevenue = 0;
    double RewardedInterstitialRevenue = 0;

    double TotalRevenue() const {
        return InterstitialRevenue + BannerRevenue + RewardedVideoRevenue + AppOpenRevenue +
               RewardedInterstitialRevenue;
    }

    static constexpr std::string_view kSettingsKey = "AdsSaveData";

    // False (and `out` a fresh record) when the text is not such an object.
    static bool TryFromJsonText(std::string_view text, VeyAdsSaveData& out) { return json::TryFromJson(text, out); }
    std::string ToJsonText() const { return json::ToJson(*this); }
    bool operator==(const VeyAdsSaveData&) const = default;
};

}  // namespace plexo
