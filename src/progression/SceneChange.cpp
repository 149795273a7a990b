/*
 * Fades a cover in, runs the caller's action behind it and fades out again in one coroutine, with
 * OpenWithAction replacing a transition that is still under way.
 */
#include "progression/SceneChange.h"

#include <algorithm>

#include "game/LevelManager.h"
#include "platform/engine/Time.h"
#include "progression/GameLinks.h"

namespace plexo {

void SceneChange::OpenWithAction(std::function<void()> nextAction, GameState nextState) {
    Show();
    StopAllRoutines();
    StartRoutine(ChangeSceneRoutine(std::move(nextAction), nextState));
}

engine::Routine SceneChange::ChangeSceneRoutine(std::function<void()> nextAction, GameState nextState) {
    GameLinks::State(GameState::Idle);
    const float inTime = inAnimDuration / animSpeed;
    const float outTime = outAnimDuration / animSpeed;
    float t = 0.0f;
    alpha = 0.0f;
    while (t < fadeTime) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        alpha = std::min(1.0f, t / fadeTime);
    }
    // Drops the last frame's overshoot: starting from 0.23, say, the fade-out would take longer
    // than fadeTime.
    t = fadeTime;
    alpha = 1.0f;
    // At the default values inTime is 0.8 / 1.3, about 0.615 s, so about 0.415 s are left here;
    // the max covers an animation shorter than the fade.
    co_await engine::Wait(std::max(0.0f, inTime - fadeTime));
    // The screen is fully covered: the board is built or torn down unseen.
    if (nextAction) nextAction();
    co_await engine::Wait(std::max(0.0f, outTime - fadeTime));
    while (t > 0.0f) {
        co_await engine::NextFrame();
        t -= engine::Time::deltaTime();
        alpha = std::max(0.0f, t / fadeTime);
    }
    alpha = 0.0f;
    GameLinks::State(nextState);
    if (nextState == GameState::Play) LevelManager::CheckLevelUnlockItem();
    ClosePopup();
}

}  // namespace plexo
