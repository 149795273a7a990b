/*
 * Moves configuration values from a source to the game in two steps: an answer lands in the
 * fetched set, and activation copies that set over the active one, which lookups read before the
 * defaults. Explicit fetches and update checks both fill the fetched set, but only explicit
 * fetches are joined, cached and throttled. One mutex guards the values, the status, the waiting
 * callbacks and the listeners. It is released before the source is asked to fetch, because a
 * source may answer on the calling thread. Stored values are read once at construction and written
 * again after a successful fetch, a check that found differences, or an activation.
 */
#include "platform/sdk/RemoteConfigService.h"

#include "platform/json/Document.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/engine/FileRead.h"
#include "platform/engine/Log.h"
#include "platform/sdk/MainThread.h"

namespace plexo::sdk {

const char* ToString(LastFetchStatus s) {
    switch (s) {
        case LastFetchStatus::Success: return "Success";
        case LastFetchStatus::Failure: return "Failure";
        case LastFetchStatus::Pending: return "Pending";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Pending";
}

const char* ToString(FetchFailureReason r) {
    switch (r) {
        case FetchFailureReason::Invalid: return "Invalid";
        case FetchFailureReason::Throttled: return "Throttled";
        case FetchFailureReason::Error: return "Error";
    }
    return "Invalid";
}

namespace {

// Stops at the first member that is not text, leaving the earlier ones in `out`; the caller drops
// the whole state in that case.
bool ReadTextMap(const nlohmann::json& j, std::map<std::string, std::string>& out) {
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) return false;
        out[it.key()] = it.value().get<std::string>();
    }
    return true;
}

}  // namespace

// Fills a local state and moves it out at the very end, so on failure `out` holds defaults, not a
// mixture. A missing member keeps its default, while one of the wrong type rejects the whole text.
bool ParseRemoteConfigState(const std::string& text, RemoteConfigState& out) {
    out = RemoteConfigState{};
    nlohmann::json j;
    if (!json::ParseDocument(text, j) || !j.is_object()) return false;
    RemoteConfigState s;
    if (j.contains("active") && !ReadTextMap(j["active"], s.active)) return false;
    if (j.contains("fetched") && !ReadTextMap(j["fetched"], s.fetched)) return false;
    if (j.contains("etag")) {
        if (!j["etag"].is_string()) return false;
        s.etag = j["etag"].get<std::string>();
    }
    if (j.contains("fetchedPending")) {
        if (!j["fetchedPending"].is_boolean()) return false;
        s.fetchedPending = j["fetchedPending"].get<bool>();
    }
    if (j.contains("fetchTimeMs")) {
        // A fractional number such as 1.5 is refused here rather than cut to 1.
        if (!j["fetchTimeMs"].is_number_integer()) return false;
        s.fetchTimeMs = j["fetchTimeMs"].get<long long>();
    }
    out = std::move(s);
    return true;
}

std::string WriteRemoteConfigState(const RemoteConfigState& s) {
    nlohmann::ordered_json j;
    j["active"] = s.active;
    j["fetched"] = s.fetched;
    j["etag"] = s.etag;
    j["fetchedPending"] = s.fetchedPending;
    j["fetchTimeMs"] = s.fetchTimeMs;
    // The replace handler writes the Unicode replacement character for invalid UTF-8. The default
    // handler would throw, and a single bad value would keep the state from being saved.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Held by shared_ptr so that a source callback can own it: an answer arriving after the service is
// gone still finds a live object. CheckForUpdate relies on that ownership through
// shared_from_this.
struct RemoteConfigService::Impl : std::enable_shared_from_this<RemoteConfigService::Impl> {
    std::shared_ptr<RemoteConfigSource> source;
    Options options;
    mutable std::mutex mutex;
    RemoteConfigState state;
    std::map<std::string, std::string> defaults;
    ConfigInfo info;
    // True from the moment a fetch is admitted until FinishFetch; callers arriving in between join
    // `waiting` and start no second request.
    bool fetching = false;
    // Tells "no attempt yet" from a zero `lastAttempt`. Without it, a custom clock starting near
    // the epoch would have its first fetch throttled.
    bool haveAttempt = false;
    std::chrono::system_clock::time_point lastAttempt{};
    // Callbacks of the current fetch, including empty ones, which FinishFetch skips.
    std::vector<std::function<void(TaskStatus)>> waiting;
    std::map<int, UpdateListener> listeners;
    int nextListener = 0;
    // Belongs to the update checks alone; explicit fetches neither read nor change it.
    bool lastCheckFailed = false;
    std::thread poller;
    std::condition_variable pollWake;
    bool stopping = false;

    std::chrono::system_clock::time_point Now() const {
        return options.clock ? options.clock() : std::chrono::system_clock::now();
    }

    // Takes no lock, as it runs in the constructor before other threads can know the object.
    // Whatever goes wrong, `state` keeps its defaults.
    void Load() {
        if (options.statePath.empty()) return;
        engine::FileReadResult read = engine::ReadRegularFile(options.statePath, kMaxStateBytes);
        if (read.status == engine::FileReadResult::Status::NotFound) return;  // first run
        if (!read.ok()) {
            engine::Log::Error("Remote config: stored values not read, starting from the defaults: " + read.error);
            return;
        }
        RemoteConfigState loaded;
        if (!ParseRemoteConfigState(read.text, loaded)) {
            engine::Log::Error("Remote config: stored values in \"" + options.statePath +
                               "\" do not parse; starting from the defaults (the next fetch replaces the file)");
            return;
        }
        state = std::move(loaded);
        // Zero means no fetch was ever recorded, so FetchTime is left at its default.
        // LastFetchStatus stays Pending either way, so a restored time alone does not satisfy the
        // cache test in FetchAsync.
        if (state.fetchTimeMs > 0)
            info.FetchTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(state.fetchTimeMs));
    }

    // Write to a side file, sync, then rename over the old one: a crash
    // leaves either the old state or the new one, never half of either.
    void SaveLocked() {
        // The caller holds `mutex`, which also keeps two saves from writing the same side file at
        // once.
        if (options.statePath.empty()) return;
        std::error_code ec;
        auto parent = std::filesystem::path(options.statePath).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // The side file sits in the same directory because a rename replaces atomically only
        // within one file system.
        std::string tmp = options.statePath + ".tmp";
        std::string text = WriteRemoteConfigState(state);
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) return;
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fflush hands the buffered bytes to the kernel and fsync pushes them to storage, so this
        // order matters. `ok` comes last in each expression so that the call runs even after an
        // earlier failure.
        ok = std::fflush(f) == 0 && ok;
        ok = ::fsync(fileno(f)) == 0 && ok;
        std::fclose(f);
        if (ok)
            std::filesystem::rename(tmp, options.statePath, ec);
        else
            std::filesystem::remove(tmp, ec);
    }

    // Ends the fetch begun by FetchAsync. A failure changes only the status: earlier fetched
    // values, their tag and a pending activation all survive it.
    void FinishFetch(SourceResult result) {
        std::vector<std::function<void(TaskStatus)>> done;
        TaskStatus status = TaskStatus::Faulted;
        {
            std::lock_guard lock(mutex);
            fetching = false;
            // Taking the list in the same locked step that clears `fetching` means a later caller
            // starts a new fetch with its own list, and no callback is lost or run twice.
            done.swap(waiting);
            if (result.kind == SourceResult::Kind::Failed) {
                info.LastFetchStatus = LastFetchStatus::Failure;
                info.LastFetchFailureReason = FetchFailureReason::Error;
                info.LastFetchError = result.error.empty() ? "the source gave no reason" : result.error;
            } else {
                info.LastFetchError.clear();
                if (result.kind == SourceResult::Kind::Ok) {
                    state.fetched = std::move(result.values);
                    state.etag = result.etag;
                }
                // An unchanged document still counts as fresh values to activate.
                state.fetchedPending = true;
                auto now = Now();
                info.LastFetchStatus = LastFetchStatus::Success;
                info.FetchTime = now;
                state.fetchTimeMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
                SaveLocked();
                status = TaskStatus::RanToCompletion;
            }
        }
        // Every joined caller gets the same status, whatever cache time it asked for.
        for (auto& d : done) {
            if (d) MainThread::Post([d, status] { d(status); });
        }
    }

    // Copies the listeners under the lock and posts afterwards. A listener removed in the meantime
    // can still receive a call that was already copied or posted.
    void Notify(ConfigUpdateEventArgs args) {
        std::vector<UpdateListener> targets;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, l] : listeners) targets.push_back(l);
        }
        for (auto& l : targets) MainThread::Post([l, args] { l(args); });
    }

    // Runs beside FetchAsync without setting `fetching` or `lastAttempt`, so a check is not
    // throttled and does not delay the next explicit fetch. A failed check reaches the listeners
    // but leaves the fetch status as it was.
    void CheckForUpdate() {
        std::string etag;
        {
            std::lock_guard lock(mutex);
            etag = state.etag;
        }
        auto self = shared_from_this();
        source->Fetch(etag, [self](SourceResult r) {
            ConfigUpdateEventArgs args;
            bool notify = false;
            {
                std::lock_guard lock(self->mutex);
                if (r.kind == SourceResult::Kind::Failed) {
                    // Report a lost connection once, not at every check while it lasts.
                    notify = !self->lastCheckFailed;
                    self->lastCheckFailed = true;
                    args.Error = r.error.empty() ? "update check failed" : r.error;
                } else {
                    self->lastCheckFailed = false;
                    // For an unchanged document the held fetched values are compared, so keys
                    // still waiting for activation are reported again.
                    const auto& fresh = r.kind == SourceResult::Kind::Ok ? r.values : self->state.fetched;
                    const auto& active = self->state.active;
                    // With active {a:1, b:2} and fresh {b:3, c:4}, this loop adds b (changed) and
                    // c (new), and the next one adds a (gone).
                    for (const auto& [k, v] : fresh) {
                        auto it = active.find(k);
                        if (it == active.end() || it->second != v) args.UpdatedKeys.push_back(k);
                    }
                    for (const auto& [k, v] : active)
                        if (!fresh.count(k)) args.UpdatedKeys.push_back(k);
                    // When nothing differs from the active values, nothing is stored or saved and
                    // the listeners hear nothing.
                    if (!args.UpdatedKeys.empty()) {
                        // `fresh` may refer to r.values, so the values are moved only after both
                        // comparisons are done.
                        if (r.kind == SourceResult::Kind::Ok) {
                            self->state.fetched = std::move(r.values);
                            self->state.etag = r.etag;
                        }
                        self->state.fetchedPending = true;
                        auto now = self->Now();
                        self->info.LastFetchStatus = LastFetchStatus::Success;
                        self->info.FetchTime = now;
                        self->state.fetchTimeMs =
                            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
                        self->SaveLocked();
                        notify = true;
                    }
                }
            }
            if (notify) self->Notify(std::move(args));
        });
    }

    // Body of the poll thread. The wait comes first, so the first check happens about one interval
    // after the start.
    void PollLoop(int seconds) {
        std::unique_lock lock(mutex);
        while (!stopping) {
            pollWake.wait_for(lock, std::chrono::seconds(seconds));
            if (stopping) break;
            // CheckForUpdate locks the same non-recursive mutex, and so does an answer given on
            // this thread; keeping the lock here would deadlock.
            lock.unlock();
            CheckForUpdate();
            lock.lock();
        }
    }
};

RemoteConfigService::RemoteConfigService(std::shared_ptr<RemoteConfigSource> source, Options options)
    : impl_(std::make_shared<Impl>()) {
    // A null source becomes one without an address, whose fetches fail with an error, so the rest
    // of the code can use `source` without a null test.
    impl_->source = source ? std::move(source) : std::make_shared<HttpRemoteConfigSource>("");
    // Must come before Load, which reads the state path from the options.
    impl_->options = std::move(options);
    impl_->Load();
}

// The flag is set under the mutex so the poll thread cannot miss it between its test and its wait.
// The lock is released before the join because that thread needs it to leave the wait.
RemoteConfigService::~RemoteConfigService() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->pollWake.notify_all();
    if (impl_->poller.joinable()) impl_->poller.join();
}

// Replaces the whole set of defaults; keys from an earlier call are not kept.
void RemoteConfigService::SetDefaultsAsync(std::map<std::string, std::string> defaults, std::function<void()> done) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->defaults = std::move(defaults);
    }
    if (done) MainThread::Post(std::move(done));
}

// Decides in a fixed order: join a running fetch, answer from the cache, refuse as throttled, or
// ask the source. Only the last case counts as an attempt.
void RemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskStatus)> done) {
    auto& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        auto now = d.Now();
        if (d.fetching) {
            // Joins the fetch already on its way.
            d.waiting.push_back(std::move(done));
            return;
        }
        // With an expiration of 60 s and a success at 12:00:00, a call at 12:00:59 is answered at
        // once and one at 12:01:00 goes on to the throttle test.
        if (cacheExpiration.count() > 0 && d.info.LastFetchStatus == LastFetchStatus::Success &&
            now - d.info.FetchTime < cacheExpiration) {
            if (done) MainThread::Post([done] { done(TaskStatus::RanToCompletion); });
            return;
        }
        // With the default 5 s, an attempt at 12:00:00 makes a call at 12:00:03 fail with
        // ThrottledEndTime 12:00:05; a call at exactly 12:00:05 passes. Failed attempts count too.
        if (d.haveAttempt && now < d.lastAttempt + d.options.minimumFetchInterval) {
            d.info.LastFetchStatus = LastFetchStatus::Failure;
            d.info.LastFetchFailureReason = FetchFailureReason::Throttled;
            d.info.LastFetchError.clear();
            d.info.ThrottledEndTime =
                d.lastAttempt + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    d.options.minimumFetchInterval);
            if (done) MainThread::Post([done] { done(TaskStatus::Faulted); });
            return;
        }
        d.haveAttempt = true;
        d.lastAttempt = now;
        d.fetching = true;
        d.info.LastFetchStatus = LastFetchStatus::Pending;
        d.waiting.push_back(std::move(done));
    }
    std::string etag;
    {
        std::lock_guard lock(d.mutex);
        // Only ask "has it changed?" when the last document is still held.
        etag = d.state.fetched.empty() && d.state.active.empty() ? std::string() : d.state.etag;
    }
    // Called without the lock, since a source that fails at once runs FinishFetch inside this
    // call.
    auto self = impl_;
    d.source->Fetch(etag, [self](SourceResult r) { self->FinishFetch(std::move(r)); });
}

void RemoteConfigService::ActivateAsync(std::function<void(bool)> done) {
    bool activated = false;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->state.fetchedPending) {
            activated = true;
            // Copied, not moved: the fetched set is still needed when a later answer says the
            // document is unchanged. The active set is replaced whole, so a key absent from the
            // new values falls back to its default.
            impl_->state.active = impl_->state.fetched;
            impl_->state.fetchedPending = false;
            impl_->SaveLocked();
        }
    }
    if (done) MainThread::Post([done, activated] { done(activated); });
}

ConfigInfo RemoteConfigService::Info() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->info;
}

std::vector<std::string> RemoteConfigService::Keys() const {
    std::lock_guard lock(impl_->mutex);
    // The map merges keys present in both sets and yields them sorted.
    std::map<std::string, bool> all;
    for (const auto& [k, v] : impl_->defaults) all[k] = true;
    for (const auto& [k, v] : impl_->state.active) all[k] = true;
    std::vector<std::string> keys;
    for (const auto& [k, v] : all) keys.push_back(k);
    return keys;
}

std::string RemoteConfigService::GetValue(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    // An active value wins even when it is empty text; the default is used only when the key is
    // absent.
    if (auto it = impl_->state.active.find(key); it != impl_->state.active.end()) return it->second;
    if (auto it = impl_->defaults.find(key); it != impl_->defaults.end()) return it->second;
    return {};
}

int RemoteConfigService::AddConfigUpdateListener(UpdateListener listener) {
    std::lock_guard lock(impl_->mutex);
    // Ids start at 1 and are not reused after a removal.
    int id = ++impl_->nextListener;
    impl_->listeners[id] = std::move(listener);
    int seconds = impl_->source->RealtimeIntervalSeconds();
    // The first listener starts the poll thread if the source asks for background checks; later
    // ones share it. The thread can use a raw pointer because the destructor joins it before
    // releasing `impl_`.
    if (seconds > 0 && !impl_->poller.joinable()) {
        auto* d = impl_.get();
        impl_->poller = std::thread([d, seconds] { d->PollLoop(seconds); });
    }
    return id;
}

void RemoteConfigService::RemoveConfigUpdateListener(int id) {
    std::lock_guard lock(impl_->mutex);
    // An unknown id is ignored. The poll thread keeps running even when no listener is left.
    impl_->listeners.erase(id);
}

void RemoteConfigService::CheckForUpdate() { impl_->CheckForUpdate(); }

std::shared_ptr<RemoteConfigSource> RemoteConfigService::Source() const { return impl_->source; }

}  // namespace plexo::sdk
