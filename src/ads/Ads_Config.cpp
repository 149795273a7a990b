#include "ads/Ads_Config.h"

#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::Inter_Ad_Config, level_start, capping_time, main_ads_id, sub_ads_id, on, level_change_ads_id);
PLEXO_JSON_RECORD(plexo::Open_Ad_Config, on, start_level, capping_time, time_in_background, openads_id);
PLEXO_JSON_RECORD(plexo::Banner_Ad_Config, level_show, enable_collapsible, banner_id, collapsiblebanner_id,
                  bigbanner_id);
PLEXO_JSON_RECORD(plexo::Rewarded_Inter_Ad_Config, level_start, capping_time, rewarded_inter_id);
PLEXO_JSON_RECORD(plexo::Rewared_Ad_Config, rewarded_id, capping_time);
PLEXO_JSON_RECORD(plexo::Ads_Config, id, interstitial, open_ads, banner, rewarded_inter, rewarded);
PLEXO_JSON_RECORD(plexo::Ads_Network_Config, id, ads_networks);
