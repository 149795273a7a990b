#pragma once
// The remote-configuration service: defaults handed over by the game, fetches
// from a source (throttled), activation of fetched values, the status of the
// last fetch, and real-time updates reported as the keys that changed.
// Every completion is brought to the main thread through MainThread::Post.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/RemoteConfigSource.h"

namespace plexo::sdk {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
// How an asynchronous call ended.
enum class TaskStatus { RanToCompletion, Faulted, Canceled };

const char* ToString(LastFetchStatus s);
const char* ToString(FetchFailureReason r);

struct ConfigInfo {
    using TimePoint = std::chrono::system_clock::time_point;
    sdk::LastFetchStatus LastFetchStatus = sdk::LastFetchStatus::Pending;
    sdk::FetchFailureReason LastFetchFailureReason = sdk::FetchFailureReason::Invalid;
    TimePoint FetchTime{};         // the last successful fetch
    TimePoint ThrottledEndTime{};  // when throttled: the first moment a fetch is allowed again
    // Why the last fetch failed, in one line ("HTTP status 503", "invalid JSON
    // at byte 12: ...", "response larger than 1048576 bytes", a network error);
    // empty after a success and while throttled.
    std::string LastFetchError;
};

struct ConfigUpdateEventArgs {
    std::vector<std::string> UpdatedKeys;
    std::string Error;  // empty when the update arrived without error
};

// What the service keeps on disk between runs.
struct RemoteConfigState {
    std::map<std::string, std::string> active;
    std::map<std::string, std::string> fetched;
    std::string etag;            // tag of `fetched`
    bool fetchedPending = false;  // fetched values not yet activated
    long long fetchTimeMs = 0;    // milliseconds since the epoch
};
bool ParseRemoteConfigState(const std::string& text, RemoteConfigState& out);
std::string WriteRemoteConfigState(const RemoteConfigState& state);

class RemoteConfigService {
public:
    // Two documents (active and fetched) of the source's largest size, escaped.
    static constexpr std::size_t kMaxStateBytes = 8u << 20;
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    struct Options {
        // Where fetched and active values are kept between runs; empty: memory only.
        // A file there that is not a regular file, is larger than kMaxStateBytes
        // or does not parse is left alone and the service starts without it
        // (with one error line).
        std::string statePath;
        // Fetches closer together than this are refused as throttled.
        std::chrono::milliseconds minimumFetchInterval{std::chrono::seconds(5)};
        Clock clock;  // default: the system clock
    };
    using UpdateListener = std::function<void(const ConfigUpdateEventArgs&)>;

    RemoteConfigService(std::shared_ptr<RemoteConfigSource> source, Options options);
    ~RemoteConfigService();
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    void SetDefaultsAsync(std::map<std::string, std::string> defaults, std::function<void()> done);
    // cacheExpiration 0: always ask the source (subject to throttling).
    void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskStatus)> done);
    // done(true) when fetched values were made active.
    void ActivateAsync(std::function<void(bool)> done);

    ConfigInfo Info() const;
    // Every key with a default or an active value, in key order.
    std::vector<std::string> Keys() const;
    // The active value, else the default, else empty.
    std::string GetValue(const std::string& key) const;

    int AddConfigUpdateListener(UpdateListener listener);
    void RemoveConfigUpdateListener(int id);
    // Asks the source now; when keys differ from the active values, the
    // listeners are told which (the new values wait for activation).
    void CheckForUpdate();

    std::shared_ptr<RemoteConfigSource> Source() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace plexo::sdk
