#pragma once
// Reports every paid ad impression without a call from the game: the detailed
// event per format, the paid-ad summary event, the attribution revenue record,
// the lifetime counters and revenue in the ad counters record, and the
// milestone events at fixed impression counts. Also counts the game's opens.
#include <string>
#include <vector>

#include "ads/VeyAdsAdValue.h"
#include "analytics/EventName.h"
#include "platform/engine/Behaviour.h"

namespace plexo {

class VeyDefaultEvent : public engine::Behaviour {
public:
    static constexpr const char* value = "value";
    static constexpr const char* ad_platform = "ad_platform";
    static constexpr const char* ad_format = "ad_format";
    static constexpr const char* currency = "currency";
    static constexpr const char* precision = "precision";
    static constexpr const char* ad_unit_name = "ad_unit_name";
    static constexpr const char* ad_source = "ad_source";
    static constexpr const char* action_show_ads = "action_show_ads";
    static constexpr const char* ab_test_name = "ab_test_name";
    static constexpr const char* ab_test_variant = "ab_test_variant";
    static constexpr const char* mediation_group_name = "mediation_group_name";
    static constexpr const char* Precision = "Precision";
    static constexpr const char* USD = "USD";
    static constexpr const char* kOpenGameCountKey = "OpenGameCount";

    std::vector<EventName> events;
    int OpenGameCount = 0;

    // Once per run.
    void Awake() override;

    void OnAppOpenPaid(const VeyAdsAdValue& v);
    void OnBannerPaid(const VeyAdsAdValue& v);
    void OnInterstitialPaid(const VeyAdsAdValue& v);
    void OnRewardedInterstitialPaid(const VeyAdsAdValue& v);
    void OnRewardVideoPaid(const VeyAdsAdValue& v);

    void LogFirebaseInpression(EventName eventName, const VeyAdsAdValue& v);

    // The minutes of a first-open timer event ("D0_15_Minutes" -> 15), or -1.
    static int FirstOpenMinutes(const std::string& name);

private:
    void StartFirstOpenTimers();
    engine::Routine LogAfter(EventName e, float seconds);
    bool awoken_ = false;
};

}  // namespace plexo
