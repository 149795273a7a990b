#pragma once
// The main-thread queue: work finished on other threads is posted here and run
// at the next frame, in posting order. Only adding and taking off an action
// hold the lock, never running one.
#include <functional>

namespace plexo {

class ExecuteInUpdate {
public:
    using Action = std::function<void()>;

    // Callable from any thread.
    static void ExecuteInNextFrame(Action action);
    // Runs every waiting action, including ones posted while it runs; called
    // once per frame on the main thread.
    static void RunPending();
    static std::size_t Pending();
    static void Clear();

    // Engine entry point.
    void Update() { RunPending(); }
};

}  // namespace plexo
