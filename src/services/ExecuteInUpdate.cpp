#include "services/ExecuteInUpdate.h"

#include <deque>
#include <mutex>

namespace plexo {

namespace {
// Function-local so a post from a worker thread before any frame still lands.
struct Queue {
    std::mutex mutex;
    std::deque<ExecuteInUpdate::Action> actions;
};
Queue& TheQueue() {
    static Queue q;
    return q;
}
}  // namespace

void ExecuteInUpdate::ExecuteInNextFrame(Action action) {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
}

void ExecuteInUpdate::RunPending() {
    auto& q = TheQueue();
    while (true) {
        Action next;
        {
            std::lock_guard lock(q.mutex);
            if (q.actions.empty()) return;
            next = std::move(q.actions.front());
            q.actions.pop_front();
        }
        if (next) next();
    }
}

std::size_t ExecuteInUpdate::Pending() {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.actions.size();
}

void ExecuteInUpdate::Clear() {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.actions.clear();
}

}  // namespace plexo
