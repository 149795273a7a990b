/*
 * Forwards each event to a SQLite-backed store when a path was given, and otherwise builds the
 * same kind of record itself in a mutex-guarded list.
 */
#include "platform/sdk/EventLog.h"

#include <cstdint>

namespace plexo::sdk {

EventLog::EventLog(std::string storePath) {
    if (!storePath.empty()) store_ = std::make_unique<EventStore>(std::move(storePath));
}

EventLog::~EventLog() = default;

void EventLog::Record(const std::string& kind, const std::string& name, const std::string& payload) {
    if (store_) {
        store_->Append(kind, name, payload);
        return;
    }
    std::lock_guard lock(mutex_);
    StoredEvent e;
    // The list only grows, so size plus one numbers the records 1, 2, 3, as the row ids of a new
    // store do.
    e.id = static_cast<std::int64_t>(memory_.size()) + 1;
    e.time = LocalTimeIso();
    e.kind = kind;
    e.name = name;
    e.payload = payload;
    e.recordId = NewRecordId();
    memory_.push_back(std::move(e));
}

std::vector<StoredEvent> EventLog::Stored() const {
    if (store_) return store_->List();
    std::lock_guard lock(mutex_);
    return memory_;
}

}  // namespace plexo::sdk
