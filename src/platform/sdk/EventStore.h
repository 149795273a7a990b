#pragma once
// An append-only local log of service events in one SQLite file. Every append
// is its own transaction (WAL, synchronous=FULL), so a crash keeps every event
// written before it, in order. The store is also the outbox of the event
// export: each record carries an id made when it is recorded, and a delivered
// mark set only once the event store acknowledged the batch holding it.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // Unique across installs and stable for the record's life: repeats of a
    // delivery carry the same id, so the receiving table can collapse them.
    std::string recordId;
    bool delivered = false;
};

// A fresh record id: 128 random bits as 32 lower-case hex digits.
std::string NewRecordId();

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

    // The oldest records not yet delivered, in order, after row `afterId`: at
    // most `maxCount` of them and, past the first, no more than `maxBytes` of
    // text in all, so a backlog of any size is read a bounded batch at a time.
    std::vector<StoredEvent> Pending(std::size_t maxCount, std::size_t maxBytes, std::int64_t afterId = 0) const;
    // Marks these rows delivered, all in one transaction; false when that
    // transaction failed (then none is marked and the batch goes again).
    bool MarkDelivered(const std::vector<std::int64_t>& ids);
    struct Counts {
        std::int64_t pending = 0;
        std::int64_t delivered = 0;
    };
    Counts CountRecords() const;
    // Called after every stored record, on the recording thread, outside the store's lock.
    // The event export uses it to wake up; empty: nobody is told.
    void SetOnAppend(std::function<void()> onAppend);

    // A small key/value side table (device id, collection switch, ...).
    std::string GetMeta(const std::string& key, const std::string& fallback = {}) const;
    void SetMeta(const std::string& key, const std::string& value);

private:
    struct Db;
    std::string path_;
    std::unique_ptr<Db> db_;
    std::function<void()> onAppend_;
};

// Local wall time now, ISO-8601 with milliseconds.
std::string LocalTimeIso();

}  // namespace plexo::sdk
