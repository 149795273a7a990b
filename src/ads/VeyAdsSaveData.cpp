#include "ads/VeyAdsSaveData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace plexo {

namespace {
bool ReadCount(const nlohmann::json& j, const char* name, std::uint32_t& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max()) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    auto v = it->get<std::int64_t>();
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}
bool ReadRevenue(const nlohmann::json& j, const char* name, double& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number()) return false;
    double v = it->get<double>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}
}  // namespace

bool VeyAdsSaveData::TryFromJsonText(std::string_view text, VeyAdsSaveData& out) {
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    VeyAdsSaveData d;
    bool ok = ReadCount(j, "InterstitialCount", d.InterstitialCount) && ReadCount(j, "BannerCount", d.BannerCount) &&
              ReadCount(j, "RewardedVideoCount", d.RewardedVideoCount) &&
              ReadCount(j, "AppOpenCount", d.AppOpenCount) &&
              ReadCount(j, "RewardedInterstitialCount", d.RewardedInterstitialCount) &&
              ReadRevenue(j, "InterstitialRevenue", d.InterstitialRevenue) &&
              ReadRevenue(j, "BannerRevenue", d.BannerRevenue) &&
              ReadRevenue(j, "RewardedVideoRevenue", d.RewardedVideoRevenue) &&
              ReadRevenue(j, "AppOpenRevenue", d.AppOpenRevenue) &&
              ReadRevenue(j, "RewardedInterstitialRevenue", d.RewardedInterstitialRevenue);
    if (!ok) return false;
    out = d;
    return true;
}

std::string VeyAdsSaveData::ToJsonText() const {
    nlohmann::ordered_json j;
    j["InterstitialCount"] = InterstitialCount;
    j["BannerCount"] = BannerCount;
    j["RewardedVideoCount"] = RewardedVideoCount;
    j["AppOpenCount"] = AppOpenCount;
    j["RewardedInterstitialCount"] = RewardedInterstitialCount;
    j["InterstitialRevenue"] = InterstitialRevenue;
    j["BannerRevenue"] = BannerRevenue;
    j["RewardedVideoRevenue"] = RewardedVideoRevenue;
    j["AppOpenRevenue"] = AppOpenRevenue;
    j["RewardedInterstitialRevenue"] = RewardedInterstitialRevenue;
    return j.dump();
}

}  // namespace plexo
