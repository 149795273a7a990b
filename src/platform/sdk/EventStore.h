#pragma once
// An append-only local log of service events in one SQLite file. Every append
// is its own transaction (WAL, synchronous=FULL), so a crash keeps every event
// written before it, in order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plexo::sdk {

struct StoredEvent {
    std::int64_t id = 0;
    std::string time;     // local wall time, ISO-8601
    std::string kind;     // "event", "user_property", "ad_revenue", ...
    std::string name;
    std::string payload;  // JSON text
};

class EventStore {
public:
    // Opens (creating when missing) the store at `path`. A file that is not a
    // readable database is kept as "<path>.corrupt-<UTC time>" (never over an
    // earlier copy, its -wal and -shm alongside) and a new one started, with
    // one error line naming the cause and the new name. A file that cannot be
    // opened for another reason (busy, disk full) is left alone; the store then
    // stays closed for the run, also with one error line.
    explicit EventStore(std::string path);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    bool IsOpen() const;
    const std::string& Path() const { return path_; }
    bool Append(const std::string& kind, const std::string& name, const std::string& payload);
    std::vector<StoredEvent> List() const;
    // A small key/value side table (device id, collection switch, ...).
    std::string GetMeta(const std::string& key, const std::string& fallback = {}) const;
    void SetMeta(const std::string& key, const std::string& value);

private:
    struct Db;
    std::string path_;
    std::unique_ptr<Db> db_;
};

// Local wall time now, ISO-8601 with milliseconds.
std::string LocalTimeIso();

}  // namespace plexo::sdk
