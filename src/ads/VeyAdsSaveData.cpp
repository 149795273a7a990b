/*
 * Names the fields that form the JSON object; a counter added to the struct must be listed here
 * too.
 */
#include "ads/VeyAdsSaveData.h"

#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::VeyAdsSaveData, InterstitialCount, BannerCount, RewardedVideoCount, AppOpenCount,
                  RewardedInterstitialCount, InterstitialRevenue, BannerRevenue, RewardedVideoRevenue, AppOpenRevenue,
                  RewardedInterstitialRevenue);
