#pragma once
// How the outside services hand completions back to the game's main thread.
// The service host installs its queue here; until then completions run inline.
#include <functional>

namespace plexo::sdk {

using Action = std::function<void()>;
using Poster = std::function<void(Action)>;

class MainThread {
public:
    // Callable from any thread.
    static void Post(Action action);
    static void SetPoster(Poster poster);
};

}  // namespace plexo::sdk
