/*
 * Records analytics calls as JSON payloads in an EventLog and answers dependency checks on worker
 * threads. The collection switch and device id are also kept as store metadata when there is a
 * store, so they carry over to the next start. One mutex guards the in-memory state, and it is
 * released before callbacks run or events are recorded.
 */
#include "platform/sdk/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include <random>
#include <thread>

namespace plexo::sdk {

namespace {
// Indexed by the enum's value, so the order must match DependencyStatus and the loop bound of 8
// below must follow any change.
constexpr const char* kStatusNames[] = {
    "Available",          "UnavailableDisabled",       "UnavailableInvalid",  "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther",
};
}

const char* ToString(DependencyStatus s) { return kStatusNames[static_cast<int>(s)]; }

std::optional<DependencyStatus> DependencyStatusFromString(const std::string& name) {
    for (int i = 0; i < 8; ++i)
        if (name == kStatusNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

AnalyticsService::AnalyticsService(std::string storePath) : log_(std::move(storePath)) {
    // With no saved value the default "1" leaves collection on; with no store the member's initial
    // true stands.
    if (auto* store = log_.Store()) collection_ = store->GetMeta("collection", "1") == "1";
}

AnalyticsService::~AnalyticsService() {
    std::vector<std::thread> checks;
    {
        std::lock_guard lock(mutex_);
        // The threads are moved out so that joining happens without the lock. A callback that
        // calls LogEvent needs this mutex, and joining under it would deadlock.
        checks.swap(checks_);
    }
    for (auto& t : checks)
        if (t.joinable()) t.join();
}

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status;
    {
        std::lock_guard lock(mutex_);
        // The status is fixed at the time of the call; a later SetDependencyFailure does not
        // change a check already started.
        status = failure_.value_or(DependencyStatus::Available);
    }
    std::thread worker([done = std::move(done), status] {
        if (done) done(status);
    });
    std::lock_guard lock(mutex_);
    checks_.push_back(std::move(worker));
}

void AnalyticsService::SetDependencyFailure(std::optional<DependencyStatus> status) {
    std::lock_guard lock(mutex_);
    failure_ = status;
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
    {
        std::lock_guard lock(mutex_);
        collection_ = enabled;
    }
    if (auto* store = log_.Store()) store->SetMeta("collection", enabled ? "1" : "0");
    Record("collection", enabled ? "enabled" : "disabled", "{}");
}

bool AnalyticsService::CollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collection_;
}

void AnalyticsService::SetUserId(const std::string& id) {
    nlohmann::json j = {{"value", id}};
    // The replace handler substitutes invalid UTF-8, where the default handler would throw.
    Record("user_id", "user_id", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
    nlohmann::json j = {{"value", value}};
    Record("user_property", name, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsService::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!CollectionEnabled()) return;
    // The ordered type keeps parameters in the caller's order. A repeated name keeps its first
    // position but takes the last value.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& p : parameters) {
        std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    }
    Record("event", name, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string AnalyticsService::DeviceUniqueIdentifier() {
    // Held throughout, so two first callers cannot create different ids. A new id is 32 random hex
    // digits, and without a store it lasts only as long as this object.
    std::lock_guard lock(mutex_);
    if (!deviceId_.empty()) return deviceId_;
    if (auto* store = log_.Store()) deviceId_ = store->GetMeta("device_id");
    if (deviceId_.empty()) {
        std::random_device rd;
        std::uniform_int_distribution<int> hex(0, 15);
        const char* digits = "0123456789abcdef";
        for (int i = 0; i < 32; ++i) deviceId_ += digits[hex(rd)];
        if (auto* store = log_.Store()) store->SetMeta("device_id", deviceId_);
    }
    return deviceId_;
}

void AnalyticsService::Record(const std::string& kind, const std::string& name, const std::string& payload) {
    log_.Record(kind, name, payload);
}

std::vector<StoredEvent> AnalyticsService::Stored() const { return log_.Stored(); }

}  // namespace plexo::sdk
