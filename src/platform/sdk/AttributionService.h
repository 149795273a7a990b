#pragma once
// The attribution service: started once with a configuration; tracks events
// (token, partner and callback parameters, revenue, transaction id) and ad
// revenue records. Everything is kept in order in a local store.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/EventLog.h"

namespace plexo::sdk {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
enum class AttributionUrlStrategy { Default, India, China, Cn, DataResidencyEU, DataResidencyTR, DataResidencyUS };
const char* ToString(AttributionEnvironment e);
const char* ToString(AttributionUrlStrategy s);

struct AttributionAppSecret {
    long long secretId = 0;
    long long info1 = 0, info2 = 0, info3 = 0, info4 = 0;
    bool IsSet() const { return secretId != 0; }
};

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool allowSuppressLogLevel = false;  // true when the level asks for no output at all
    bool sendInBackground = false;
    bool eventBuffering = false;
    bool launchDeferredDeeplink = true;
    std::string defaultTracker;
    AttributionUrlStrategy urlStrategy = AttributionUrlStrategy::Default;
    AttributionAppSecret appSecret;
    double delayStart = 0;
    bool needsCost = false;
    bool preinstallTracking = false;
    std::string preinstallFilePath;
    bool adServicesInfoReading = true;
    bool idfaReading = true;
    bool coppaCompliant = false;
    bool playStoreKidsApp = false;
    bool linkMe = false;
    bool skAdNetworkHandling = true;
};

using ParameterList = std::vector<std::pair<std::string, std::string>>;

struct AttributionEvent {
    std::string token;
    ParameterList partnerParameters;
    ParameterList callbackParameters;
    std::optional<double> revenue;
    std::string currency;
    std::string transactionId;
};

struct AdRevenueRecord {
    std::string source;
    std::optional<double> revenue;
    std::string currency;
    std::string network;
    int impressionCount = 0;
    std::string adUnit;
    std::string placement;
    ParameterList partnerParameters;
};

class AttributionService {
public:
    using ResponseCallback = std::function<void(const std::string& json)>;
    struct Callbacks {
        ResponseCallback sessionSuccess, sessionFailure, eventSuccess, eventFailure, attributionChanged;
    };

    explicit AttributionService(std::string storePath);
    ~AttributionService();

    // Starts once; a second start is ignored. Callbacks arrive on the main thread.
    void Start(const AttributionConfig& config, Callbacks callbacks = {});
    bool Started() const;
    void TrackEvent(const AttributionEvent& event);
    void TrackAdRevenue(const AdRevenueRecord& record);
    // The current attribution as JSON text; empty before the first session.
    std::string Attribution() const;
    void ProcessDeeplink(const std::string& url);

    std::vector<StoredEvent> Stored() const;
    // The local store the event export delivers from; null when events are kept in memory.
    EventStore* Outbox() const { return log_.Store(); }

private:
    void Record(const std::string& kind, const std::string& name, const std::string& payload);

    EventLog log_;
    mutable std::mutex mutex_;
    bool started_ = false;
    AttributionConfig config_;
    Callbacks callbacks_;
    std::string attribution_;
};

}  // namespace plexo::sdk
