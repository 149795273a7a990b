#pragma once
// The analytics service: a platform dependency check, the collection switch,
// the user id and user properties, and events with text, integer and float
// parameters. Everything sent is kept in order in a local store.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/sdk/EventLog.h"

namespace plexo::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus s);
std::optional<DependencyStatus> DependencyStatusFromString(const std::string& name);

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

// The service's predefined names.
namespace analytics_names {
inline constexpr const char* EventLevelStart = "level_start";
inline constexpr const char* EventLevelEnd = "level_end";
inline constexpr const char* ParameterLevel = "level";
inline constexpr const char* ParameterSuccess = "success";
inline constexpr const char* ParameterValue = "value";
inline constexpr const char* ParameterCurrency = "currency";
}  // namespace analytics_names

class AnalyticsService {
public:
    // `storePath` empty: events are kept in memory only.
    explicit AnalyticsService(std::string storePath);
    ~AnalyticsService();

    // Completes on a worker thread, never on the caller's.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Makes the dependency check report this status (tests); nullopt: Available.
    void SetDependencyFailure(std::optional<DependencyStatus> status);

    void SetAnalyticsCollectionEnabled(bool enabled);
    bool CollectionEnabled() const;
    void SetUserId(const std::string& id);
    void SetUserProperty(const std::string& name, const std::string& value);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});

    // A stable identifier of this installation (created on first use).
    std::string DeviceUniqueIdentifier();

    std::vector<StoredEvent> Stored() const;
    // The local store the event export delivers from; null when events are kept in memory.
    EventStore* Outbox() const { return log_.Store(); }
    EventStore& Store() { return *log_.Store(); }

private:
    void Record(const std::string& kind, const std::string& name, const std::string& payload);

    EventLog log_;
    mutable std::mutex mutex_;
    std::optional<DependencyStatus> failure_;
    // Checks in flight; joined when the service goes away so none outlives it.
    std::vector<std::thread> checks_;
    bool collection_ = true;
    std::string deviceId_;
};

}  // namespace plexo::sdk
