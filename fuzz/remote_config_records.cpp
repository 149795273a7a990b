// fuzz-deps: plexo_services plexo_ads plexo_analytics
// Every remote-configuration value maps onto a record; a fetched value is
// outside text. Mapping, writing back, in-place merging, the range rules and
// the attribution token entries must hold up against anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/Ads_Config.h"
#include "ads/VeyAdsSaveData.h"
#include "platform/engine/Log.h"
#include "analytics/AdjustEventTokenDB.h"
#include "analytics/AdjustEventsConfig.h"
#include "services/General_Config.h"
#include "services/RelatedAppsDataModule.h"
#include "services/VeyRemoteConfig.h"

namespace {
template <class T>
void RoundTrip(const std::string& text) {
    T record{};
    if (plexo::json::TryFromJson(text, record)) {
        T again{};
        plexo::json::TryFromJson(plexo::json::ToJson(record), again);
        if constexpr (plexo::HasRanges<T>) {
            // Put right once, a record stays put; and it still writes text that maps.
            record.CheckRanges();
            if (record.CheckRanges() != 0) std::abort();
            T checked{};
            if (!plexo::json::TryFromJson(plexo::json::ToJson(record), checked)) std::abort();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    plexo::engine::Log::SetStderr(false);
    plexo::engine::Log::ClearLines();
    RoundTrip<plexo::Ads_Config>(text);
    RoundTrip<plexo::Ads_Network_Config>(text);
    RoundTrip<plexo::AdjustEventsConfig>(text);
    RoundTrip<plexo::General_Config>(text);
    RoundTrip<plexo::RelatedAppsDataModule>(text);
    RoundTrip<plexo::VeyAdsSaveData>(text);

    plexo::AdjustEventsConfig config;
    if (plexo::json::TryFromJson(text, config)) {
        for (int i = -1; i <= static_cast<int>(config.Android.EventTokens.size()); ++i)
            (void)config.Android.GetEventTokenAt(i);
    }
    plexo::AdjustEventTokenDB db;
    plexo::AdjustEventTokenDB::TryFromJsonText(text, db);

    plexo::Ads_Config base;
    base.banner.level_show = 5;
    if (auto merged = plexo::MergeJsonObjects(plexo::json::ToJson(base), text)) RoundTrip<plexo::Ads_Config>(*merged);

    plexo::VeyRemoteConfig unit;
    unit.RemoteDict["k"] = text;
    const plexo::General_Config general = unit.GetJsonValueAsType<plexo::General_Config>("k");
    if (!(general.loading_config.loading_time >= 0 && general.loading_config.loading_time <= 10)) std::abort();
    // Also for text that does not map: the empty record is checked too.
    if (general.life_config < 1 || general.life_config > 1440 || general.coin_config.coin_reward < 0) std::abort();
    (void)unit.GetIntValue("k");
    (void)unit.GetFloatValue("k");
    (void)unit.GetBoolValue("k");
    return 0;
}
