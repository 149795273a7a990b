/*
 * Maps the attribution settings to JSON and decodes their "name|token" strings on demand, so a
 * malformed entry shows up only when it is read.
 */
#include "analytics/AdjustEventsConfig.h"

#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::AF_PurchaseConfig, bannerCount, interCount, rewardCount, nativeCount, appOpenCount, rev);
PLEXO_JSON_RECORD(plexo::AdjustEventConfigModule, appToken, EventTokens);
PLEXO_JSON_RECORD(plexo::AdjustEventsConfig, af_purchase_config, Android, IOS);

namespace plexo {

// Nothing is returned for a bad entry as well as for an index out of range, so an empty result
// does not mark the end of the list.
std::optional<AdjustEventTokenModule> AdjustEventConfigModule::GetEventTokenAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= EventTokens.size()) return std::nullopt;
    const std::string& entry = EventTokens[static_cast<std::size_t>(index)];
    auto bar = entry.find('|');
    if (bar == std::string::npos) return std::nullopt;
    auto name = EventNameFromString(std::string_view(entry).substr(0, bar));
    if (!name) return std::nullopt;
    // "Level_Up_4|abc|x" leaves "abc"; "Rating|" is accepted with an empty token.
    std::string rest = entry.substr(bar + 1);
    auto next = rest.find('|');
    if (next != std::string::npos) rest = rest.substr(0, next);
    return AdjustEventTokenModule{*name, rest};
}

}  // namespace plexo
