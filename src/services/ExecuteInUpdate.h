#pragma once
// The main-thread queue of the service host: work finished on other threads
// is posted here and runs at the next frame, in posting order (the engine's
// main-thread queue, run in every frame's late phase).
#include <functional>

#include "platform/engine/Behaviour.h"

namespace plexo {

class ExecuteInUpdate : public engine::Behaviour {
public:
    using Action = std::function<void()>;

    // Callable from any thread.
    static void ExecuteInNextFrame(Action action);
    // Runs every waiting action now (outside a frame, e.g. in tests).
    static void RunPending();
    static std::size_t Pending();
};

}  // namespace plexo
