/*
 * Each tracking call here is turned into one JSON text and appended to the local log through
 * Record. Start runs its body once: it keeps the configuration and callbacks, logs the
 * configuration, makes up a session and an "Organic" attribution, and posts them to the caller.
 * Events, ad revenue and deep links are logged whether or not Start has run; events and ad revenue
 * also note which it was. The mutex guards the started flag, configuration, callbacks and
 * attribution text, and is released before anything is logged or posted.
 */
#include "platform/sdk/AttributionService.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/MainThread.h"

namespace plexo::sdk {

namespace {
// Invalid UTF-8 in a caller's text becomes the replacement character; the library's default
// handler would throw here instead.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
// An empty list gives {} and not null. A repeated key keeps its first place but takes the last
// value: (a,1), (b,2), (a,3) gives {"a":"3","b":"2"}.
nlohmann::ordered_json Params(const ParameterList& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : list) j[k] = v;
    return j;
}
}  // namespace

const char* ToString(AttributionEnvironment e) { return e == AttributionEnvironment::Sandbox ? "sandbox" : "production"; }

const char* ToString(AttributionUrlStrategy s) {
    switch (s) {
        case AttributionUrlStrategy::Default: return "";
        case AttributionUrlStrategy::India: return "url_strategy_india";
        case AttributionUrlStrategy::China: return "url_strategy_china";
        case AttributionUrlStrategy::Cn: return "url_strategy_cn";
        case AttributionUrlStrategy::DataResidencyEU: return "data_residency_eu";
        case AttributionUrlStrategy::DataResidencyTR: return "data_residency_tr";
        case AttributionUrlStrategy::DataResidencyUS: return "data_residency_us";
    }
    // Reached only by a value outside the enumeration, which then reads like Default.
    return "";
}

AttributionService::AttributionService(std::string storePath) : log_(std::move(storePath)) {}

AttributionService::~AttributionService() = default;

void AttributionService::Start(const AttributionConfig& config, Callbacks callbacks) {
    {
        std::lock_guard lock(mutex_);
        // The flag is tested and set under one lock, so of two threads starting at once only one
        // goes on. The other returns without a record or callbacks.
        if (started_) return;
        started_ = true;
        config_ = config;
        callbacks_ = callbacks;
    }
    nlohmann::ordered_json j;
    j["appToken"] = config.appToken;
    j["environment"] = ToString(config.environment);
    j["logLevel"] = static_cast<int>(config.logLevel);
    j["sendInBackground"] = config.sendInBackground;
    j["eventBuffering"] = config.eventBuffering;
    j["launchDeferredDeeplink"] = config.launchDeferredDeeplink;
    j["defaultTracker"] = config.defaultTracker;
    j["urlStrategy"] = ToString(config.urlStrategy);
    // The app secret signs traffic; it is never written to disk.
    j["appSecretSet"] = config.appSecret.IsSet();
    j["delayStart"] = config.delayStart;
    j["needsCost"] = config.needsCost;
    j["preinstallTracking"] = config.preinstallTracking;
    j["preinstallFilePath"] = config.preinstallFilePath;
    j["adServicesInfoReading"] = config.adServicesInfoReading;
    j["idfaReading"] = config.idfaReading;
    j["coppaCompliant"] = config.coppaCompliant;
    j["playStoreKidsApp"] = config.playStoreKidsApp;
    j["linkMe"] = config.linkMe;
    j["skAdNetworkHandling"] = config.skAdNetworkHandling;
    Record("start", "start", Dump(j));

    // The local service records the session itself, so it always succeeds.
    nlohmann::ordered_json attribution;
    attribution["trackerToken"] = config.defaultTracker;
    attribution["trackerName"] = "Organic";
    attribution["network"] = "Organic";
    nlohmann::ordered_json session;
    session["message"] = "Session recorded locally";
    session["timestamp"] = LocalTimeIso();
    session["adid"] = "local";
    {
        // The text is stored before the callbacks are posted, so a callback that asks for
        // Attribution() already finds it.
        std::lock_guard lock(mutex_);
        attribution_ = Dump(attribution);
    }
    // The lambda owns copies of the callback and the text, since both locals are gone by the time
    // the main thread may run it.
    if (callbacks.sessionSuccess) MainThread::Post([cb = callbacks.sessionSuccess, s = Dump(session)] { cb(s); });
    if (callbacks.attributionChanged)
        MainThread::Post([cb = callbacks.attributionChanged, a = Dump(attribution)] { cb(a); });
}

bool AttributionService::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void AttributionService::TrackEvent(const AttributionEvent& event) {
    nlohmann::ordered_json j;
    j["token"] = event.token;
    j["partnerParameters"] = Params(event.partnerParameters);
    j["callbackParameters"] = Params(event.callbackParameters);
    // The currency is written only along with a revenue, so an event without one has neither
    // member.
    if (event.revenue) {
        j["revenue"] = *event.revenue;
        j["currency"] = event.currency;
    }
    j["transactionId"] = event.transactionId;
    // Read once, so the record and the choice of callback below agree even if Start runs on
    // another thread in between.
    bool started = Started();
    j["started"] = started;
    Record("event", event.token, Dump(j));
    ResponseCallback cb;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called later without it, so the callback may call back into
        // the service.
        cb = started ? callbacks_.eventSuccess : nullptr;
    }
    if (cb) {
        nlohmann::ordered_json response;
        response["message"] = "Event tracked locally";
        response["eventToken"] = event.token;
        MainThread::Post([cb, r = Dump(response)] { cb(r); });
    }
}

// Unlike TrackEvent, this only records: no callback reports the result.
void AttributionService::TrackAdRevenue(const AdRevenueRecord& record) {
    nlohmann::ordered_json j;
    j["source"] = record.source;
    if (record.revenue) {
        j["revenue"] = *record.revenue;
        j["currency"] = record.currency;
    }
    j["network"] = record.network;
    j["impressionCount"] = record.impressionCount;
    j["adUnit"] = record.adUnit;
    j["placement"] = record.placement;
    j["partnerParameters"] = Params(record.partnerParameters);
    j["started"] = Started();
    Record("ad_revenue", record.source, Dump(j));
}

// Returns a copy taken under the lock, as Start may be replacing the text on another thread.
std::string AttributionService::Attribution() const {
    std::lock_guard lock(mutex_);
    return attribution_;
}

void AttributionService::ProcessDeeplink(const std::string& url) {
    nlohmann::ordered_json j;
    j["url"] = url;
    Record("deeplink", "deeplink", Dump(j));
}

void AttributionService::Record(const std::string& kind, const std::string& name, const std::string& payload) {
    log_.Record(kind, name, payload);
}

std::vector<StoredEvent> AttributionService::Stored() const { return log_.Stored(); }

}  // namespace plexo::sdk
