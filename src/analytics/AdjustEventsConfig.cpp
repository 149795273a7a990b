#include "analytics/AdjustEventsConfig.h"

#include "progression/detail/RecordJson.h"

namespace plexo {

template <class V>
void Fields(AF_PurchaseConfig& r, V&& v) {
    v("bannerCount", r.bannerCount);
    v("interCount", r.interCount);
    v("rewardCount", r.rewardCount);
    v("nativeCount", r.nativeCount);
    v("appOpenCount", r.appOpenCount);
    v("rev", r.rev);
}
template <class V>
void Fields(AdjustEventConfigModule& r, V&& v) {
    v("appToken", r.appToken);
    v("EventTokens", r.EventTokens);
}
template <class V>
void Fields(AdjustEventsConfig& r, V&& v) {
    v("af_purchase_config", r.af_purchase_config);
    v("Android", r.Android);
    v("IOS", r.IOS);
}

std::optional<AdjustEventTokenModule> AdjustEventConfigModule::GetEventTokenAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= EventTokens.size()) return std::nullopt;
    const std::string& entry = EventTokens[static_cast<std::size_t>(index)];
    auto bar = entry.find('|');
    if (bar == std::string::npos) return std::nullopt;
    auto name = EventNameFromString(std::string_view(entry).substr(0, bar));
    if (!name) return std::nullopt;
    std::string rest = entry.substr(bar + 1);
    auto next = rest.find('|');
    if (next != std::string::npos) rest = rest.substr(0, next);
    return AdjustEventTokenModule{*name, rest};
}

bool AdjustEventsConfig::TryFromJsonText(std::string_view text, AdjustEventsConfig& out) {
    return recordjson::FromText(text, out);
}

bool AdjustEventsConfig::MapJsonTextInto(std::string_view text, AdjustEventsConfig& out) {
    auto j = recordjson::Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return false;
    AdjustEventsConfig copy = out;
    if (!recordjson::ReadValue(j, copy)) return false;
    out = std::move(copy);
    return true;
}

std::string AdjustEventsConfig::ToJsonText() const { return recordjson::ToText(*this); }

}  // namespace plexo
