#pragma once
// Where a service keeps what it sends: its local store when it has one, else
// an in-memory list with the same ids and times, so tests and store-less runs
// read back the same records.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/EventStore.h"

namespace plexo::sdk {

class EventLog {
public:
    // `storePath` empty: events are kept in memory only.
    explicit EventLog(std::string storePath);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // The store behind the log; null when the log lives in memory.
    EventStore* Store() const { return store_.get(); }
    void Record(const std::string& kind, const std::string& name, const std::string& payload);
    std::vector<StoredEvent> Stored() const;

private:
    std::unique_ptr<EventStore> store_;
    mutable std::mutex mutex_;
    std::vector<StoredEvent> memory_;
};

}  // namespace plexo::sdk
