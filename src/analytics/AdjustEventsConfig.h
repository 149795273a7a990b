#pragma once
// The attribution settings delivered under the remote-configuration key
// "adjust_events_config": per platform an app token and a list of
// "EventName|token" entries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/EventName.h"
#include "platform/json/Json.h"

namespace plexo {

struct AdjustEventTokenModule {
    EventName eventName = EventName::paid_ad_impression_app_open;
    std::string token;
};

struct AF_PurchaseConfig {
    std::int32_t bannerCount = 0;
    std::int32_t interCount = 0;
    std::int32_t rewardCount = 0;
    std::int32_t nativeCount = 0;
    std::int32_t appOpenCount = 0;
    float rev = 0;
    bool operator==(const AF_PurchaseConfig&) const = default;
};

struct AdjustEventConfigModule {
    std::string appToken;
    std::vector<std::string> EventTokens;

    // The index-th entry split at '|': nothing when it has fewer than two
    // pieces or the first is not an event name; further pieces are ignored.
    std::optional<AdjustEventTokenModule> GetEventTokenAt(int index) const;
    bool operator==(const AdjustEventConfigModule&) const = default;
};

struct AdjustEventsConfig {
    static constexpr bool kHeldByReference = true;

    AF_PurchaseConfig af_purchase_config;
    AdjustEventConfigModule Android;
    AdjustEventConfigModule IOS;

    static bool TryFromJsonText(std::string_view text, AdjustEventsConfig& out) {
        return json::TryFromJson(text, out);
    }
    std::string ToJsonText() const { return json::ToJson(*this); }
    bool operator==(const AdjustEventsConfig&) const = default;
};

}  // namespace plexo

PLEXO_JSON_DECLARE(plexo::AF_PurchaseConfig);
PLEXO_JSON_DECLARE(plexo::AdjustEventConfigModule);
