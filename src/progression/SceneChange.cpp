#include "progression/SceneChange.h"

#include <algorithm>

#include "game/Tween.h"
#include "progression/GameLinks.h"
#include "progression/ItemManager.h"

namespace plexo {

void SceneChange::OpenWithAction(std::function<void()> nextAction, GameState nextState) {
    Show();
    Routines::StopAll(this);
    Routines::Start(this, ChangeSceneRoutine(std::move(nextAction), nextState));
}

Routine SceneChange::ChangeSceneRoutine(std::function<void()> nextAction, GameState nextState) {
    GameLinks::State(GameState::Idle);
    const float inTime = inAnimDuration / animSpeed;
    const float outTime = outAnimDuration / animSpeed;
    alpha = 0.0f;
    Tweens::To(this, fadeTime, Ease::Linear, [this](float f) { alpha = f; });
    co_await Wait(fadeTime);
    alpha = 1.0f;
    co_await Wait(std::max(0.0f, inTime - fadeTime));
    // The screen is fully covered: the board is built or torn down unseen.
    if (nextAction) nextAction();
    co_await Wait(std::max(0.0f, outTime - fadeTime));
    Tweens::To(this, fadeTime, Ease::Linear, [this](float f) { alpha = 1.0f - f; });
    co_await Wait(fadeTime);
    alpha = 0.0f;
    GameLinks::State(nextState);
    if (nextState == GameState::Play) ItemManager::CheckLevelUnlockItem();
    ClosePopup();
}

}  // namespace plexo
