#pragma once
// The full-screen transition between home and a level: covers the screen, runs
// the action while covered, uncovers, then sets the next game state. While it
// runs the state is Idle, so input and the level countdown hold.
#include <functional>

#include "progression/BasePopup.h"

namespace plexo {

class SceneChange : public BasePopup {
public:
    static constexpr float fadeTime = 0.2f;
    static constexpr float animSpeed = 1.3f;
    // Lengths of the cover's in and out animations at speed 1 (scene values).
    float inAnimDuration = 0.8f;
    float outAnimDuration = 0.8f;
    float alpha = 0.0f;  // the cover's canvas-group alpha

    void OpenWithAction(std::function<void()> nextAction, GameState nextState) override;

private:
    engine::Routine ChangeSceneRoutine(std::function<void()> nextAction, GameState nextState);
};

}  // namespace plexo
