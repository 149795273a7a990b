// fuzz-deps: plexo_services plexo_ads plexo_analytics
// Every remote-configuration value maps onto a record; a fetched value is
// outside text. Mapping, writing back, in-place merging and the attribution
// token entries must hold up against anything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/Ads_Config.h"
#include "ads/VeyAdsSaveData.h"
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
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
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
    (void)unit.GetIntValue("k");
    (void)unit.GetFloatValue("k");
    (void)unit.GetBoolValue("k");
    return 0;
}
