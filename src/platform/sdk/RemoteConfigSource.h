#pragma once
// Where the remote-configuration service gets its values from.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plexo::sdk {

struct SourceResult {
    enum class Kind { Ok, NotModified, Failed };
    Kind kind = Kind::Failed;
    std::map<std::string, std::string> values;  // for Ok
    std::string etag;                           // for Ok, when the source has one
    std::string error;                          // for Failed
};

class RemoteConfigSource {
public:
    virtual ~RemoteConfigSource() = default;
    // `done` may run on any thread. `etag` is the tag of the document the
    // caller already holds (empty: none); a source may answer NotModified.
    virtual void Fetch(const std::string& etag, std::function<void(SourceResult)> done) = 0;
    // Seconds between background checks for real-time updates; 0: none.
    virtual int RealtimeIntervalSeconds() const { return 0; }
};

// Parses a remote document: a JSON object of key -> text. A non-text member
// is kept as its compact JSON text, so nested records may be written directly.
// Returns false with `error` set when the document is not such an object.
bool ParseRemoteConfigDocument(const std::string& text, std::map<std::string, std::string>& out,
                               std::string& error);

// A JSON object of key -> text at an https://, http:// or file:// address.
// An empty address means no source: every fetch fails quietly.
class HttpRemoteConfigSource : public RemoteConfigSource {
public:
    struct Options {
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 15000;
        std::size_t maxBytes = 1u << 20;
        long maxRedirects = 3;
        int realtimeIntervalSeconds = 0;
    };
    explicit HttpRemoteConfigSource(std::string url);
    HttpRemoteConfigSource(std::string url, Options options);
    void Fetch(const std::string& etag, std::function<void(SourceResult)> done) override;
    // No address, nothing to listen to.
    int RealtimeIntervalSeconds() const override { return url_.empty() ? 0 : options_.realtimeIntervalSeconds; }
    const std::string& Url() const { return url_; }

private:
    std::string url_;
    Options options_;
};

// Values set by a test or a script; answers like a server would, and fails
// while the device has no network.
class ScriptedRemoteConfigSource : public RemoteConfigSource {
public:
    void Set(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    // Forces every fetch to fail (with or without network).
    void SetFailing(bool failing);
    // A slow server: while held, fetches wait; releasing answers them all, in
    // order, as of the moment of release.
    void SetHeld(bool held);
    std::size_t WaitingFetches() const;
    std::map<std::string, std::string> Values() const;
    void Fetch(const std::string& etag, std::function<void(SourceResult)> done) override;

private:
    SourceResult Answer(const std::string& etag) const;  // under mutex_

    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    bool failing_ = false;
    bool held_ = false;
    std::vector<std::pair<std::string, std::function<void(SourceResult)>>> waiting_;
    int version_ = 0;
};

}  // namespace plexo::sdk
