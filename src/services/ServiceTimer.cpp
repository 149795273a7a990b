/*
 * Keeps waiting steps in one process-wide map and counts each down by real or game time at every
 * Tick. Ids start at 1 and keep rising even after Clear, so map order is scheduling order and an
 * old id does not match a newer step.
 */
#include "services/ServiceTimer.h"

#include <map>
#include <vector>

namespace plexo {

namespace {
struct Entry {
    double remaining = 0;
    double interval = 0;  // 0: once
    bool realTime = true;
    std::function<void()> action;
};
std::map<ServiceTimer::Id, Entry>& Entries() {
    static std::map<ServiceTimer::Id, Entry> entries;
    return entries;
}
ServiceTimer::Id g_next = 0;
}  // namespace

ServiceTimer::Id ServiceTimer::After(double seconds, std::function<void()> action, bool realTime) {
    Id id = ++g_next;
    Entries()[id] = Entry{seconds, 0, realTime, std::move(action)};
    return id;
}

ServiceTimer::Id ServiceTimer::Every(double first, double interval, std::function<void()> action, bool realTime) {
    Id id = ++g_next;
    // An interval of 0 marks a one-shot step, so zero or less becomes a tiny positive value and
    // the step keeps repeating.
    Entries()[id] = Entry{first, interval > 0 ? interval : 1e-6, realTime, std::move(action)};
    return id;
}

void ServiceTimer::Cancel(Id id) { Entries().erase(id); }

bool ServiceTimer::IsScheduled(Id id) { return Entries().count(id) != 0; }

void ServiceTimer::Tick(double realDelta, double gameDelta) {
    // Steps due this frame run in the order they were scheduled; a step may
    // schedule or cancel others.
    std::vector<Id> due;
    for (auto& [id, e] : Entries()) {
        e.remaining -= e.realTime ? realDelta : gameDelta;
        if (e.remaining <= 1e-9) due.push_back(id);
    }
    for (Id id : due) {
        auto it = Entries().find(id);
        // An action run earlier in this frame may have cancelled this one.
        if (it == Entries().end()) continue;
        // Copied out because the erase below, or an action that cancels itself, would destroy the
        // function while it is needed.
        std::function<void()> action = it->second.action;
        // Adding keeps the overshoot: with interval 1, a remaining of -0.2 becomes 0.8, so the
        // rhythm does not drift.
        if (it->second.interval > 0)
            it->second.remaining += it->second.interval;
        else
            Entries().erase(it);
        if (action) action();
    }
}

void ServiceTimer::Clear() { Entries().clear(); }

}  // namespace plexo
