/*
 * Holds a mutex-guarded queue of actions that other threads add to and the main thread empties.
 */
#include "platform/engine/MainThreadQueue.h"

#include <deque>
#include <exception>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"

namespace plexo::engine {

namespace {
struct QueueState {
    std::mutex mutex;
    std::deque<std::function<void()>> actions;
};
QueueState& Q() {
    static QueueState q;
    return q;
}
ResetRegistry::Registration g_reset("engine.mainThreadQueue", [] { MainThreadQueue::Clear(); },
                                    ResetRegistry::kEngineLate);
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
}

// An action that posts itself again each time would keep this loop, and so the frame, from ending.
size_t MainThreadQueue::RunPending() {
    auto& q = Q();
    size_t ran = 0;
    for (;;) {
        // Declared inside the loop, so an action and what it captured are destroyed before the
        // next one runs, with the lock released.
        std::function<void()> action;
        {
            std::lock_guard lock(q.mutex);
            if (q.actions.empty()) break;
            action = std::move(q.actions.front());
            q.actions.pop_front();
        }
        // Calling an empty std::function throws, so one is dropped without being counted.
        if (!action) continue;
        ++ran;
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a queued main-thread action: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a queued main-thread action");
        }
    }
    return ran;
}

size_t MainThreadQueue::PendingCount() {
    std::lock_guard lock(Q().mutex);
    return Q().actions.size();
}

void MainThreadQueue::Clear() {
    // Outlives the lock below, so captured objects are destroyed after it is released; one whose
    // destructor posts would otherwise deadlock.
    std::deque<std::function<void()>> drop;
    {
        std::lock_guard lock(Q().mutex);
        drop.swap(Q().actions);
    }
}

}  // namespace plexo::engine
