#pragma once
// Ad placement tuning delivered under the remote-configuration key "ads_config",
// and the list of ad networks under "ads_network_config". Field names are the
// JSON member names; absent members stay zero, false or empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace plexo {

struct Inter_Ad_Config {
    std::int32_t level_start = 0;   // first level at which interstitials may show
    std::int32_t capping_time = 0;  // minimum seconds between two interstitials
    std::string main_ads_id;
    std::string sub_ads_id;
    bool on = false;                       // whether the level-based choice of sub_ads_id applies
    std::int32_t level_change_ads_id = 0;  // below this level, sub_ads_id is used
    bool operator==(const Inter_Ad_Config&) const = default;
};

struct Open_Ad_Config {
    bool on = false;
    std::int32_t start_level = 0;
    std::int32_t capping_time = 0;        // minimum seconds between two app-open ads
    std::int32_t time_in_background = 0;  // minimum seconds away before one may show on return
    std::string openads_id;
    bool operator==(const Open_Ad_Config&) const = default;
};

struct Banner_Ad_Config {
    std::int32_t level_show = 0;  // first level for the big banner
    bool enable_collapsible = false;
    std::string banner_id;
    std::string collapsiblebanner_id;
    std::string bigbanner_id;
    bool operator==(const Banner_Ad_Config&) const = default;
};

struct Rewarded_Inter_Ad_Config {
    std::int32_t level_start = 0;
    std::int32_t capping_time = 0;
    std::string rewarded_inter_id;
    bool operator==(const Rewarded_Inter_Ad_Config&) const = default;
};

// The name is spelled as the configuration spells it.
struct Rewared_Ad_Config {
    std::string rewarded_id;
    std::int32_t capping_time = 0;  // minimum seconds between two rewarded videos
    bool operator==(const Rewared_Ad_Config&) const = default;
};

struct Ads_Config {
    static constexpr bool kHeldByReference = true;

    std::int32_t id = 0;
    Inter_Ad_Config interstitial;
    Open_Ad_Config open_ads;
    Banner_Ad_Config banner;
    Rewarded_Inter_Ad_Config rewarded_inter;
    Rewared_Ad_Config rewarded;

    static bool TryFromJsonText(std::string_view text, Ads_Config& out) { return json::TryFromJson(text, out); }
    std::string ToJsonText() const { return json::ToJson(*this); }
    // Puts level thresholds and capping times below zero right (the table in
    // Ads_Config.cpp), one log line each; the remote configuration unit
    // applies it to every record it hands out.
    int CheckRanges();
    bool operator==(const Ads_Config&) const = default;
};

struct Ads_Network_Config {
    std::int32_t id = 0;
    std::vector<std::string> ads_networks;  // in order; compared case-insensitively

    static bool TryFromJsonText(std::string_view text, Ads_Network_Config& out) {
        return json::TryFromJson(text, out);
    }
    std::string ToJsonText() const { return json::ToJson(*this); }
    bool operator==(const Ads_Network_Config&) const = default;
};

}  // namespace plexo

PLEXO_JSON_DECLARE(plexo::Inter_Ad_Config);
PLEXO_JSON_DECLARE(plexo::Open_Ad_Config);
PLEXO_JSON_DECLARE(plexo::Banner_Ad_Config);
PLEXO_JSON_DECLARE(plexo::Rewarded_Inter_Ad_Config);
PLEXO_JSON_DECLARE(plexo::Rewared_Ad_Config);
// Also the two top-level records, so files that include the mapping itself
// (JsonRecord.h) can use the inline helpers above.
PLEXO_JSON_DECLARE(plexo::Ads_Config);
PLEXO_JSON_DECLARE(plexo::Ads_Network_Config);
