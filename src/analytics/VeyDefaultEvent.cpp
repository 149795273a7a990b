/*
 * Listens for paid ad impressions and fans each one out to analytics, attribution and the ad
 * counters. Awake counts the app open, starts the delayed events on the first run and subscribes
 * one handler per ad format. Each handler picks an EventName and calls LogFirebaseInpression,
 * where that name serves both as the event sent and as the selector of the counter to raise. The
 * raised counter then forms a milestone name, which is sent only if EventName has such a member.
 */
#include "analytics/VeyDefaultEvent.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "ads/VeyAds.h"
#include "ads/VeyAdsEventListener.h"
#include "ads/VeyLevelManager.h"
#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "platform/sdk/Sdk.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/VeyGame.h"

namespace plexo {

namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void VeyDefaultEvent::Awake() {
    // A second call would count another open and subscribe the handlers again.
    if (awoken_) return;
    awoken_ = true;
    // Must be filled before StartFirstOpenTimers, which walks this list.
    events = AllEventNames();
    storage::Settings& settings = ServiceSettings::Get();
    const std::int64_t stored = settings.GetInt64(kOpenGameCountKey, 0);
    // The clamp leaves room for the added one. A missing or negative stored count gives 1, a
    // stored 4 gives 5, and a count at the 32-bit maximum stays there instead of overflowing.
    OpenGameCount = static_cast<int>(std::clamp<std::int64_t>(stored, 0, INT32_MAX - 1)) + 1;
    settings.SetInt(kOpenGameCountKey, OpenGameCount);
    settings.Flush();
    // Only the first counted open starts the timers. The count is already stored, so the next run
    // reads at least 1 and skips them.
    if (OpenGameCount == 1) StartFirstOpenTimers();
    // The five subscriptions differ only in the ad format, which the handler turns into the
    // EventName.
    VeyAdsEventListener::OnAppOpenPaidAction.Subscribe(this, [this](const VeyAdsAdValue& v) { OnAppOpenPaid(v); });
    VeyAdsEventListener::OnBannerPaidAction.Subscribe(this, [this](const VeyAdsAdValue& v) { OnBannerPaid(v); });
    VeyAdsEventListener::OnInterstitialPaidAction.Subscribe(this,
                                                            [this](const VeyAdsAdValue& v) { OnInterstitialPaid(v); });
    VeyAdsEventListener::OnRewardedInterstitialPaidAction.Subscribe(
        this, [this](const VeyAdsAdValue& v) { OnRewardedInterstitialPaid(v); });
    VeyAdsEventListener::OnRewardVideoPaidAction.Subscribe(this,
                                                           [this](const VeyAdsAdValue& v) { OnRewardVideoPaid(v); });
}

void VeyDefaultEvent::OnAppOpenPaid(const VeyAdsAdValue& v) {
    LogFirebaseInpression(EventName::paid_ad_impression_app_open, v);
}
void VeyDefaultEvent::OnBannerPaid(const VeyAdsAdValue& v) {
    LogFirebaseInpression(EventName::paid_ad_impression_banner, v);
}
void VeyDefaultEvent::OnInterstitialPaid(const VeyAdsAdValue& v) {
    LogFirebaseInpression(EventName::paid_ad_impression_interstitial, v);
}
void VeyDefaultEvent::OnRewardedInterstitialPaid(const VeyAdsAdValue& v) {
    LogFirebaseInpression(EventName::paid_ad_impression_rewarded_inter, v);
}
void VeyDefaultEvent::OnRewardVideoPaid(const VeyAdsAdValue& v) {
    LogFirebaseInpression(EventName::paid_ad_impression_video, v);
}

// The detailed event goes straight to the service, not through VeyAnalytics::LogEvent, so
// attribution gets no named event for it. The revenue reaches attribution through LogRevenue
// below.
void VeyDefaultEvent::LogFirebaseInpression(EventName eventName, const VeyAdsAdValue& v) {
    const std::string name = ToString(eventName);
    LogManager::Log("Log Paid Event: " + name);
    const std::string action = ToString(v.actionShowAds);
    // The bare names on the left, such as value and currency, are this class's text constants for
    // the parameter keys; the data comes from v.
    sdk::Sdk::Analytics().LogEvent(name, {{value, v.Value},
                                          {ad_platform, ToString(v.Mediation_Platform)},
                                          {ad_format, v.Ad_Format},
                                          {currency, v.CurrencyCode},
                                          {precision, v.Precision},
                                          {ad_unit_name, v.UnitID},
                                          {ad_source, v.Network},
                                          {action_show_ads, action},
                                          {ab_test_name, v.mediationABTestName},
                                          {ab_test_variant, v.mediationABTestVariant},
                                          {mediation_group_name, v.mediationGroupName}});
    const int level = VeyLevelManager::CurrentLevel();
    if (auto* analytics = VeyGame::Get<VeyAnalytics>())
        analytics->TrackPaidAdEvent(v.Value, Lower(v.Ad_Format), level);
    // This extra event is sent for max alone; impressions of other networks skip it.
    if (v.Mediation_Platform == AdsNetwork::max)
        sdk::Sdk::Analytics().LogEvent("ad_impression", {{ad_platform, std::string("AppLovin")},
                                                         {ad_source, v.Network},
                                                         {ad_unit_name, v.UnitID},
                                                         {ad_format, v.Ad_Format},
                                                         {value, v.Value},
                                                         {currency, std::string(USD)}});
    // Any network other than ironsource and max falls through to "admob_sdk", so a newly added one
    // needs its own branch here.
    const char* source = v.Mediation_Platform == AdsNetwork::ironsource ? "ironsource_sdk"
                         : v.Mediation_Platform == AdsNetwork::max      ? "applovin_max_sdk"
                                                                        : "admob_sdk";
    // One record per impression, hence the count of 1; the text of the show action serves as the
    // placement.
    if (auto* adjust = VeyGame::Get<VeyAdjust>())
        adjust->LogRevenue(source, v.Network, v.Value, USD, 1, action, v.UnitID, {{Precision, v.Precision}});

    // A reference, so the changes below land in the shared record itself.
    VeyAdsSaveData& d = VeyAds::AdsSaveData;
    std::string milestone;
    switch (eventName) {
        case EventName::paid_ad_impression_app_open:
            ++d.AppOpenCount;
            d.AppOpenRevenue += v.Value;
            break;
        case EventName::paid_ad_impression_banner:
            ++d.BannerCount;
            d.BannerRevenue += v.Value;
            // The counter is raised before the name is built, so the name includes this
            // impression: the fourth gives "Banner_4", which is no member, and the fifth gives
            // "Banner_5", which is.
            milestone = "Banner_" + std::to_string(d.BannerCount);
            break;
        case EventName::paid_ad_impression_interstitial:
            ++d.InterstitialCount;
            d.InterstitialRevenue += v.Value;
            // Plain and rewarded interstitials share one milestone series, so both cases add the
            // two counters. After two plain ones, a first rewarded one gives "Interstitial_3". The
            // sum is taken in 64 bits so that it cannot wrap.
            milestone = "Interstitial_" + std::to_string(std::uint64_t{d.InterstitialCount} + d.RewardedInterstitialCount);
            break;
        case EventName::paid_ad_impression_video:
            ++d.RewardedVideoCount;
            d.RewardedVideoRevenue += v.Value;
            milestone = "Rewarded_" + std::to_string(d.RewardedVideoCount);
            break;
        case EventName::paid_ad_impression_rewarded_inter:
            ++d.RewardedInterstitialCount;
            d.RewardedInterstitialRevenue += v.Value;
            milestone =
                "Interstitial_" + std::to_string(std::uint64_t{d.RewardedInterstitialCount} + d.InterstitialCount);
            break;
        default: break;
    }
    // App open impressions are counted but have no milestone, so they end here.
    if (milestone.empty()) return;
    // The lookup is the filter: EventName itself decides which counts are reported, and a new
    // milestone needs just a new member with the matching name.
    if (auto member = EventNameFromString(milestone))
        if (auto* analytics = VeyGame::Get<VeyAnalytics>()) analytics->LogEvent(*member, {});
}

int VeyDefaultEvent::FirstOpenMinutes(const std::string& name) {
    // "D0_<minutes>_Minutes": the first-open milestones name their delay.
    static constexpr std::string_view head = "D0_", tail = "_Minutes";
    const std::string_view v(name);
    // The length test comes first because head and tail could otherwise share a character:
    // "D0_Minutes" starts with one and ends with the other through the same underscore. It also
    // guarantees at least one character between them.
    if (v.size() <= head.size() + tail.size() || v.substr(0, head.size()) != head ||
        v.substr(v.size() - tail.size()) != tail)
        return -1;
    const std::string_view digits = v.substr(head.size(), v.size() - head.size() - tail.size());
    // Six digits at most keep the arithmetic within int: 999999 minutes make 59999940 seconds.
    if (digits.size() > 6) return -1;
    int minutes = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        // For "15" the value goes from 0 to 1 and then to 1 * 10 + 5 = 15.
        minutes = minutes * 10 + (c - '0');
    }
    return minutes;
}

void VeyDefaultEvent::StartFirstOpenTimers() {
    for (EventName e : events) {
        const std::string name = ToString(e);
        const int n = FirstOpenMinutes(name);
        // Names that do not follow the pattern give -1 and are skipped; a delay of 0 minutes is
        // accepted.
        if (n < 0) continue;
        LogManager::LogAlways("Log event " + name + " sau " + std::to_string(n * 60) + " giây");
        StartRoutine(LogAfter(e, static_cast<float>(n) * 60.0f));
    }
}

// Both arguments are taken by value, so they remain valid across the wait. The analytics unit is
// looked up after it, not held during it.
engine::Routine VeyDefaultEvent::LogAfter(EventName e, float seconds) {
    co_await engine::WaitReal(seconds);
    if (auto* analytics = VeyGame::Get<VeyAnalytics>()) analytics->LogEvent(e, {});
}

}  // namespace plexo
