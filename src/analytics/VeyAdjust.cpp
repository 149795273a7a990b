/*
 * Starts the attribution service once the platform's app token is known, and turns named events
 * and ad revenue into records for it. Init tries the token already held; when that is empty, the
 * start waits for OnRemoteConfigFetchCompleted, which fills gaps from the remote config and tries
 * again. Both LogEvent overloads look up an event token in the platform's table and meet in
 * LogNamedEvent, which drops an event without one. The token tables are shared state: the fetch
 * handler extends them in place, so an event without a token early in a run can have one later.
 */
#include "analytics/VeyAdjust.h"

#include "platform/sdk/Sdk.h"
#include "services/LogManager.h"
#include "services/RuntimePlatform.h"
#include "services/VeyClock.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {

namespace {
// Entries already in the table win over remote ones, and of two remote entries with one name the
// first wins. The dictionary and the list grow together so that both hold the same events. Merging
// the same module again adds nothing.
void MergeTokens(const AdjustEventConfigModule& module, AdjustEventTokenDB* db) {
    if (!db) return;
    for (int i = 0; i < static_cast<int>(module.EventTokens.size()); ++i) {
        auto entry = module.GetEventTokenAt(i);
        if (!entry || db->EventTokenDict.count(entry->eventName)) continue;
        db->EventTokenDict.emplace(entry->eventName, entry->token);
        db->EventTokens.push_back(*entry);
    }
}
}  // namespace

// Either table pointer may be null, so callers test the result before they ask for a token.
AdjustEventTokenDB* VeyAdjust::PlatformDB() const {
    return Platform::IsIOS() ? EventTokenDB_IOS : EventTokenDB_Android;
}

void VeyAdjust::Init(bool test) {
    isTest = test;
    // The config read here is only kept; its tokens are merged when a fetch completes.
    if (auto* remote = VeyGame::Get<VeyRemoteConfig>())
        EventRemote = remote->GetJsonValueAsType<AdjustEventsConfig>(RemoteConfigName::adjust_events_config);
    inited = false;
    VeyRemoteConfig::OnFetchComplete.Subscribe(this, [this](bool success) { OnRemoteConfigFetchCompleted(success); });
    environment = test ? AdjustEnvironment::Sandbox : AdjustEnvironment::Production;
    // The unit's own environment value and the SDK's are separate enums, so both are set from the
    // same flag.
    _adjust.environment =
        test ? sdk::AttributionEnvironment::Sandbox : sdk::AttributionEnvironment::Production;
    _adjust.appToken = Platform::IsIOS() ? AppToken_IOS : AppToken_Android;
    if (!_adjust.appToken.empty() && !inited) InitAdjust();
}

// The success flag is not looked at: whatever config can be read now is used, even after a failed
// fetch. Without one, the tokens and tables stay as they are.
void VeyAdjust::OnRemoteConfigFetchCompleted(bool) {
    auto* remote = VeyGame::Get<VeyRemoteConfig>();
    EventRemote = remote ? remote->GetJsonValueAsType<AdjustEventsConfig>(RemoteConfigName::adjust_events_config)
                         : nullptr;
    LogManager::LogAlways("EventRemote là " + (EventRemote ? EventRemote->ToJsonText() : std::string("null")));
    if (!EventRemote) return;
    MergeTokens(EventRemote->Android, EventTokenDB_Android);
    MergeTokens(EventRemote->IOS, EventTokenDB_IOS);
    // A remote app token fills an empty slot and never replaces one already set.
    if (AppToken_Android.empty()) AppToken_Android = EventRemote->Android.appToken;
    if (AppToken_IOS.empty()) AppToken_IOS = EventRemote->IOS.appToken;
    _adjust.appToken = Platform::IsIOS() ? AppToken_IOS : AppToken_Android;
    // With a token present from the start, Init has already started the service, so inited keeps
    // this from starting it again and the fetch only adds event tokens.
    if (!_adjust.appToken.empty() && !inited) InitAdjust();
}

void VeyAdjust::InitAdjust() {
    auto& service = sdk::Sdk::Attribution();
    // The deep link that opened the app is handed over before the service starts.
    if (!absoluteURL.empty()) service.ProcessDeeplink(absoluteURL);
    // Work on a copy, so the log level flag set next does not end up in the _adjust settings.
    sdk::AttributionConfig config = _adjust;
    config.allowSuppressLogLevel = config.logLevel == sdk::AttributionLogLevel::Suppress;
    // The callbacks capture nothing, so they stay valid however long the service keeps them.
    sdk::AttributionService::Callbacks callbacks;
    callbacks.sessionSuccess = [](const std::string& r) { LogManager::LogAlways("Adjust Session Success " + r); };
    callbacks.sessionFailure = [](const std::string& r) { LogManager::LogAlways("Adjust Session Failed " + r); };
    callbacks.eventSuccess = [](const std::string& r) { LogManager::LogAlways("Event Success " + r); };
    callbacks.eventFailure = [](const std::string& r) { LogManager::LogError("Event Failed " + r); };
    callbacks.attributionChanged = [](const std::string& a) { LogManager::LogAlways("Adjust atribution changed " + a); };
    service.Start(config, callbacks);
    LogManager::LogAlways("Adjust Attribution : " + service.Attribution());
    inited = true;
}

void VeyAdjust::LogEvent(EventName eventName, double revenue, const std::string& currencyCode,
                         const std::vector<Param>& params) {
    // A missing table gives an empty token, which LogNamedEvent treats like an event that has
    // none.
    AdjustEventTokenDB* db = PlatformDB();
    LogNamedEvent(ToString(eventName), db ? db->GetToken(eventName) : std::string(), revenue, currencyCode, params);
}

void VeyAdjust::LogEvent(std::string_view eventName, double revenue, const std::string& currencyCode,
                         const std::vector<Param>& params) {
    AdjustEventTokenDB* db = PlatformDB();
    LogNamedEvent(std::string(eventName), db ? db->GetToken(eventName) : std::string(), revenue, currencyCode,
                  params);
}

void VeyAdjust::LogNamedEvent(const std::string& name, const std::string& token, double revenue,
                              const std::string& currencyCode, const std::vector<Param>& params) {
    if (token.empty()) {
        LogManager::LogAlways("Chưa set event token cho event name " + name + " này");
        return;
    }
    sdk::AttributionEvent event;
    event.token = token;
    // Each parameter goes out twice, once in the partner list and once in the callback list, with
    // the same text.
    for (const Param& p : params) {
        event.partnerParameters.push_back({ToString(p.paramName), p.ValueText()});
        event.callbackParameters.push_back({ToString(p.paramName), p.ValueText()});
    }
    LogManager::LogAlways("Log Adjust event " + name + "token : " + token + " rev là : " + NumberText(revenue));
    event.transactionId = std::to_string(VeyClock::Now().Ticks());
    // Revenue and currency are set only for a positive amount. VeyAnalytics passes 0 for an event
    // without a Revenue parameter, so such an event goes out with both fields untouched.
    if (revenue > 0) {
        LogManager::LogAlways("Giá trị rev set cho event " + name + " là : " + NumberText(revenue));
        event.revenue = revenue;
        event.currency = currencyCode;
    }
    sdk::Sdk::Attribution().TrackEvent(event);
}

void VeyAdjust::LogRevenue(const std::string& adSource, const std::string& network, double revenue,
                           const std::string& currencyCode, int impressionCount, const std::string& placement,
                           const std::string& adUnit, const std::map<std::string, std::string>& addData) {
    // Ad revenue needs no event token, and the amount is passed on without a test of its sign, so
    // an impression worth 0 is still recorded.
    sdk::AdRevenueRecord record;
    record.source = adSource;
    record.revenue = revenue;
    record.currency = currencyCode;
    record.network = network;
    record.impressionCount = impressionCount;
    record.adUnit = adUnit;
    record.placement = placement;
    for (const auto& [k, v] : addData) record.partnerParameters.push_back({k, v});
    sdk::Sdk::Attribution().TrackAdRevenue(record);
}

}  // namespace plexo
