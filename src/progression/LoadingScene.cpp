/*
 * Fills a bar while the game scene loads in the background, then lets that scene activate. Start
 * launches one coroutine, LoadGame, which does the waiting. Its elapsed time t runs on through
 * both timed waits, so seconds spent on the fetch count toward loadingTime.
 */
#include "progression/LoadingScene.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "progression/DataManager.h"

namespace plexo {

void LoadingScene::Start() {
    SetFill(0.0f);
    StartRoutine(LoadGame());
}

void LoadingScene::SetFill(float value) {
    fill = std::clamp(value, 0.0f, 1.0f);
    if (progress) progress->fillAmount = fill;
}

engine::Routine LoadingScene::LoadGame() {
    co_await engine::NextFrame();
    op_ = engine::SceneManager::LoadSceneAsync(gameScene);
    // Activation is held back so the scene cannot take over before the bar is full.
    if (op_) op_->allowSceneActivation = false;
    float time = DataManager::data.loadingTime;
    float t = 0.0f;
    if (DataManager::data.currentLevel <= 0) {
        DataManager::data.currentLevel = 1;
        time = firstRunFetchWait;
    } else {
        isFetched = true;
    }
    // Waiting for the first fetch (first run only).
    while (!isFetched) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        SetFill(time > 0 ? t / time : 1.0f);
        if (t >= time) break;
    }
    // At least the configured loading time in all; the bar never moves back.
    time = DataManager::data.loadingTime;
    while (t < time) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        // If the fetch wait runs out at 3 s the bar is full; with a loadingTime of 5, t / time is
        // then about 0.6, and max keeps the bar at 1.
        SetFill(std::max(fill, time > 0 ? t / time : 1.0f));
    }
    SetFill(1.0f);
    while (op_ && op_->progress() < 0.9f) co_await engine::NextFrame();
    if (op_) op_->allowSceneActivation = true;
    handedOver = true;
}

}  // namespace plexo
