#pragma once
// Work finished on other threads is brought to the main thread here. Post is
// callable from any thread; RunPending (the engine calls it in every frame's
// late phase) runs the actions one at a time in posting order until none is
// left, including actions posted while it runs. The one lock is held only
// while an action is added or taken off, never while one runs. An action that
// throws is logged and the rest still run.
#include <cstddef>
#include <functional>

namespace plexo::engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> action);
    // Returns how many actions ran.
    static size_t RunPending();
    static size_t PendingCount();
    static void Clear();
};

}  // namespace plexo::engine
