#pragma once
// How a front end (plexo-sim, the desktop app) builds the game without
// knowing it: the composition root registers a boot function here with a
// static BootHooks::Registration in one of its .cpp files, and the front end
// runs every registered function at start and again after a restart.
#include <cstdint>
#include <functional>
#include <string>

namespace plexo::engine {

struct BootOptions {
    std::string dataDir;     // the player's data directory (stored settings, caches)
    int screenWidth = 1080;  // pixels
    int screenHeight = 1920;
    uint64_t seed = 0;       // for anything the game randomises
    bool headless = true;    // no window, no audio device
    bool restart = false;    // true when booting again after ResetRegistry::ResetAll
};

class BootHooks {
public:
    using Hook = std::function<void(const BootOptions&)>;
    // Lower order boots first.
    static void Register(std::string name, Hook hook, int order = 0);
    // Runs every hook, then performs the scene load they asked for and the
    // destroys they asked for; returns how many hooks ran.
    static int RunAll(const BootOptions& options);
    static int Count();

    struct Registration {
        Registration(std::string name, Hook hook, int order = 0) { Register(std::move(name), std::move(hook), order); }
    };
};

}  // namespace plexo::engine
