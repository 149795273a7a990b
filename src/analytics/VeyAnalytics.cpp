/*
 * Sends events to the analytics service and passes those that carry a parameter list, even an
 * empty one, on to VeyAdjust. Init opens the gate firebaseInitialized through SetUpService when
 * the dependencies are present; until then the LogEvent paths and the level events drop what they
 * are given and queue nothing. The two general paths, by EventName and by free name, first work
 * out the attribution revenue, so a bad Revenue text stops the event before either service sees
 * it.
 */
#include "analytics/VeyAnalytics.h"

#include <charconv>

#include "analytics/VeyAdjust.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/sdk/Sdk.h"
#include "services/LogManager.h"
#include "services/VeyGame.h"

namespace plexo {

namespace {
// The gate is static and outlives any one unit, so a reset hook is registered to close it again.
const engine::ResetRegistry::Registration g_reset("analytics", [] { VeyAnalytics::ResetStatics(); });

std::vector<sdk::AnalyticsParameter> TextParams(const std::vector<Param>& params) {
    std::vector<sdk::AnalyticsParameter> out;
    out.reserve(params.size());
    for (const Param& p : params) out.push_back({ToString(p.paramName), p.ValueText()});
    return out;
}

// Blanks around the number are allowed, but the rest must be consumed completely: " 0.25 " gives
// 0.25, while "0.25x" and an empty text fail. A value out of range fails too.
bool ParseDouble(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
}  // namespace

void VeyAnalytics::Init(bool isTest) {
    this->isTest = isTest;
    firebaseInitialized = false;
    // Without the dependencies the gate stays closed, and within this class only another Init can
    // open it.
    if (VeyGame::haveDependencies) SetUpService();
}

void VeyAnalytics::SetUpService() {
    auto& service = sdk::Sdk::Analytics();
    LogManager::Log("Enabling data collection.");
    service.SetAnalyticsCollectionEnabled(true);
    LogManager::Log("Set user properties.");
    service.SetUserId(service.DeviceUniqueIdentifier());
    // Set last, so events pass only after collection is enabled and the user id is set.
    firebaseInitialized = true;
    LogManager::Log("Init firebase analytics success ");
}

std::optional<double> VeyAnalytics::RevenueOf(const std::vector<Param>& params) {
    double revenue = 0;
    for (const Param& p : params) {
        if (p.paramName != ParaName::Revenue) continue;
        double v = 0;
        if (!ParseDouble(p.ValueText(), v)) return std::nullopt;
        revenue = v;
    }
    return revenue;
}

void VeyAnalytics::LogEvent(EventName eventName, const std::vector<Param>& params) {
    if (!firebaseInitialized) {
        LogManager::Log("Can't log");
        return;
    }
    // Checked before anything is sent, so the two services either both get the event or neither
    // does, as long as the attribution unit exists.
    auto revenue = RevenueOf(params);
    if (!revenue) {
        LogManager::LogError("Revenue is not a number; event " + ToString(eventName) + " not sent");
        return;
    }
    LogManager::Log("Log firebase event : " + ToString(eventName));
    sdk::Sdk::Analytics().LogEvent(ToString(eventName), TextParams(params));
    if (auto* adjust = VeyGame::Get<VeyAdjust>()) adjust->LogEvent(eventName, *revenue, "USD", params);
}

void VeyAnalytics::LogEvent(std::string_view eventName) { LogNamed(eventName, nullptr); }

// A null list and an empty list mean different things: null sends the bare name to analytics
// alone, while an empty list also reaches attribution, with revenue 0.
void VeyAnalytics::LogNamed(std::string_view eventName, const std::vector<Param>* params) {
    if (!firebaseInitialized) {
        LogManager::Log("Can't log");
        return;
    }
    std::string name(eventName);
    if (!params) {
        LogManager::Log("**********************************************  Log event " + name);
        sdk::Sdk::Analytics().LogEvent(name);
        return;
    }
    auto revenue = RevenueOf(*params);
    if (!revenue) {
        LogManager::LogError("Revenue is not a number; event " + name + " not sent");
        return;
    }
    LogManager::Log("**********************************************  Log event " + name);
    sdk::Sdk::Analytics().LogEvent(name, TextParams(*params));
    if (auto* adjust = VeyGame::Get<VeyAdjust>()) adjust->LogEvent(name, *revenue, "USD", *params);
}

void VeyAnalytics::LogGameEvent(std::string_view eventName) {
    // An empty list rather than null, so that a free name also takes the path that reaches
    // attribution. "Tuto_Completed" is a member and goes by its enum value; "Level_Up_10" is not
    // and goes by its text.
    static const std::vector<Param> none;
    if (auto known = EventNameFromString(eventName))
        LogEvent(*known, none);
    else
        LogEvent(eventName, none);
}

void VeyAnalytics::LogEventLevelStart(int level, const std::string& level_mode) {
    if (!firebaseInitialized) return;
    // The level is widened to the 64-bit integer kind of the parameter value. This event goes
    // straight to analytics and is not passed to attribution.
    sdk::Sdk::Analytics().LogEvent(sdk::analytics_names::EventLevelStart,
                                   {{sdk::analytics_names::ParameterLevel, static_cast<std::int64_t>(level)},
                                    {"level_mode", level_mode}});
}

void VeyAnalytics::LogEventLevelEnd(int level, const std::string& level_mode, bool isWin) {
    if (!firebaseInitialized) return;
    // The outcome travels as the text "True" or "False", not as a number.
    sdk::Sdk::Analytics().LogEvent(sdk::analytics_names::EventLevelEnd,
                                   {{sdk::analytics_names::ParameterLevel, static_cast<std::int64_t>(level)},
                                    {"level_mode", level_mode},
                                    {sdk::analytics_names::ParameterSuccess, std::string(isWin ? "True" : "False")}});
}

void VeyAnalytics::TrackPaidAdEvent(double value, const std::string& adFormat, int level) {
    sdk::Sdk::Analytics().LogEvent("ad_revenue_sdk",
                                   {{sdk::analytics_names::ParameterValue, value},
                                    {sdk::analytics_names::ParameterCurrency, std::string("USD")},
                                    {"ad_format", adFormat},
                                    {sdk::analytics_names::ParameterLevel, static_cast<std::int64_t>(level)}});
}

}  // namespace plexo
