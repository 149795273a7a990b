#pragma once
// The first scene's loading screen: the game scene "Game" loads in the
// background while the bar fills; a first run (no level yet) starts at level 1
// and gives the first configuration fetch up to 3 s.
#include <memory>

#include "platform/engine/Behaviour.h"

namespace plexo::engine {
class AsyncOperation;
}
namespace plexo::ui {
class Image;
}

namespace plexo {

class LoadingScene : public engine::Behaviour {
public:
    static constexpr float firstRunFetchWait = 3.0f;
    static inline const char* gameScene = "Game";
    // The first configuration fetch has finished (either way); set by the
    // remote-configuration service.
    static inline bool isFetched = false;

    ui::Image* progress = nullptr;  // the bar (a filled image); may be unset
    float fill = 0.0f;              // what the bar shows, 0..1
    bool handedOver = false;        // the game scene may activate now

    void Start() override;

    static void Reset() { isFetched = false; }

private:
    engine::Routine LoadGame();
    void SetFill(float value);
    std::shared_ptr<engine::AsyncOperation> op_;
};

}  // namespace plexo
