#pragma once
// One place that resets every piece of process-wide state, so a test or the
// sim's `restart` can start a fresh game in the same process. Every static
// holder registers its reset function once (a static Registration object in
// its .cpp is the usual way).
#include <functional>
#include <string>

namespace plexo::engine {

class ResetRegistry {
public:
    // Lower orders run first. The engine tears its scenes down first (behaviours'
    // OnDestroy still see intact statics), then the game's holders, then the
    // engine's own clocks and queues.
    static constexpr int kWorld = -100;
    static constexpr int kDefault = 0;
    static constexpr int kEngineLate = 100;

    static void Register(std::string name, std::function<void()> reset, int order = kDefault);
    // Runs every reset function, by order, then in registration order.
    static void ResetAll();
    static bool IsResetting();

    struct Registration {
        Registration(std::string name, std::function<void()> reset, int order = kDefault) {
            Register(std::move(name), std::move(reset), order);
        }
    };
};

}  // namespace plexo::engine
