#include "ads/Ads_Config.h"

#include "progression/detail/RecordJson.h"

namespace plexo {

template <class V>
void Fields(Inter_Ad_Config& r, V&& v) {
    v("level_start", r.level_start);
    v("capping_time", r.capping_time);
    v("main_ads_id", r.main_ads_id);
    v("sub_ads_id", r.sub_ads_id);
    v("on", r.on);
    v("level_change_ads_id", r.level_change_ads_id);
}
template <class V>
void Fields(Open_Ad_Config& r, V&& v) {
    v("on", r.on);
    v("start_level", r.start_level);
    v("capping_time", r.capping_time);
    v("time_in_background", r.time_in_background);
    v("openads_id", r.openads_id);
}
template <class V>
void Fields(Banner_Ad_Config& r, V&& v) {
    v("level_show", r.level_show);
    v("enable_collapsible", r.enable_collapsible);
    v("banner_id", r.banner_id);
    v("collapsiblebanner_id", r.collapsiblebanner_id);
    v("bigbanner_id", r.bigbanner_id);
}
template <class V>
void Fields(Rewarded_Inter_Ad_Config& r, V&& v) {
    v("level_start", r.level_start);
    v("capping_time", r.capping_time);
    v("rewarded_inter_id", r.rewarded_inter_id);
}
template <class V>
void Fields(Rewared_Ad_Config& r, V&& v) {
    v("rewarded_id", r.rewarded_id);
    v("capping_time", r.capping_time);
}
template <class V>
void Fields(Ads_Config& r, V&& v) {
    v("id", r.id);
    v("interstitial", r.interstitial);
    v("open_ads", r.open_ads);
    v("banner", r.banner);
    v("rewarded_inter", r.rewarded_inter);
    v("rewarded", r.rewarded);
}
template <class V>
void Fields(Ads_Network_Config& r, V&& v) {
    v("id", r.id);
    v("ads_networks", r.ads_networks);
}

namespace {
template <class R>
bool MapInto(std::string_view text, R& out) {
    auto j = recordjson::Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return false;
    R copy = out;
    if (!recordjson::ReadValue(j, copy)) return false;
    out = std::move(copy);
    return true;
}
}  // namespace

bool Ads_Config::TryFromJsonText(std::string_view text, Ads_Config& out) { return recordjson::FromText(text, out); }
bool Ads_Config::MapJsonTextInto(std::string_view text, Ads_Config& out) { return MapInto(text, out); }
std::string Ads_Config::ToJsonText() const { return recordjson::ToText(*this); }

bool Ads_Network_Config::TryFromJsonText(std::string_view text, Ads_Network_Config& out) {
    return recordjson::FromText(text, out);
}
bool Ads_Network_Config::MapJsonTextInto(std::string_view text, Ads_Network_Config& out) { return MapInto(text, out); }
std::string Ads_Network_Config::ToJsonText() const { return recordjson::ToText(*this); }

}  // namespace plexo
