#include "ads/Ads_Config.h"

#include "platform/json/JsonRecord.h"
#include "services/RecordRanges.h"

PLEXO_JSON_RECORD(plexo::Inter_Ad_Config, level_start, capping_time, main_ads_id, sub_ads_id, on, level_change_ads_id);
PLEXO_JSON_RECORD(plexo::Open_Ad_Config, on, start_level, capping_time, time_in_background, openads_id);
PLEXO_JSON_RECORD(plexo::Banner_Ad_Config, level_show, enable_collapsible, banner_id, collapsiblebanner_id,
                  bigbanner_id);
PLEXO_JSON_RECORD(plexo::Rewarded_Inter_Ad_Config, level_start, capping_time, rewarded_inter_id);
PLEXO_JSON_RECORD(plexo::Rewared_Ad_Config, rewarded_id, capping_time);
PLEXO_JSON_RECORD(plexo::Ads_Config, id, interstitial, open_ads, banner, rewarded_inter, rewarded);
PLEXO_JSON_RECORD(plexo::Ads_Network_Config, id, ads_networks);

namespace plexo {
namespace {

using ranges::OutOfRange;
using ranges::Rule;

// Levels and seconds the placement rules compare with. Below zero means the
// same as zero, so it is put at zero and logged; a large value is a way to
// turn a format off and is kept. Ids and the network list carry no numbers
// the game computes with (Ads_Network_Config.id is only reported).
constexpr Rule<Ads_Config> kAdsRules[] = {
    {"interstitial.level_start", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.interstitial.level_start; }},
    {"interstitial.capping_time", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.interstitial.capping_time; }},
    {"interstitial.level_change_ads_id", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.interstitial.level_change_ads_id; }},
    {"open_ads.start_level", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.open_ads.start_level; }},
    {"open_ads.capping_time", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.open_ads.capping_time; }},
    {"open_ads.time_in_background", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.open_ads.time_in_background; }},
    {"banner.level_show", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.banner.level_show; }},
    {"rewarded_inter.level_start", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.rewarded_inter.level_start; }},
    {"rewarded_inter.capping_time", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.rewarded_inter.capping_time; }},
    {"rewarded.capping_time", 0, ranges::kMaxInt, OutOfRange::Clamp,
     [](Ads_Config& c) -> ranges::Field { return &c.rewarded.capping_time; }},
};

}  // namespace

int Ads_Config::CheckRanges() { return ranges::Apply<Ads_Config>(*this, "ads_config", kAdsRules); }

}  // namespace plexo
