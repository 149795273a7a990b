// bench-deps: plexo_scene
// One whole headless frame (1/60 s: physics steps due, rope solver, contact
// handlers, input, collection timer, routines, tweens) on the largest board
// (8 x 10) with a tangle of ropes. "Idle": the board as the player looks at
// it; "Dragging": a pin held and moved in a circle, so the solver never
// sleeps. game_s_per_s = game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "../tests/scene/RandomBoard.h"
#include "game/GameInput.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

using namespace plexo;

namespace {

void Run(benchmark::State& state, bool drag) {
    GameScene::ResetStatics();
    PopupManager::Reset();
    DataManager::Reset();
    DataManager::data.currentLevel = 3;
    auto scene = std::make_unique<GameScene>();
    scene->Start();
    LevelCreatorData data;
    data.saveData = test::RandomBoard(2026, static_cast<int>(state.range(0)), 5, 0.2f);
    LevelManager::levelData = &data;
    scene->gameController.SetActive(true);
    scene->nodeManager.CreateBoard();
    scene->voraManager.LoadDataVora();
    GameplayDriver driver(*scene);
    driver.Seconds(1.0f);
    int pin = -1;
    if (drag) {
        // The first pin the finger can take.
        for (auto& p : scene->pinManager.pins) {
            if (!p->activeSelf() || p->isLocked || p->isCollect) continue;
            driver.PressPin(p->Id());
            if (scene->voraManager.isHit) {
                pin = p->Id();
                break;
            }
            driver.Release();
            driver.Seconds(0.5f);
        }
    }
    engine::Vec2 centre = GameInput::position;
    double frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (pin >= 0) {
            float a = static_cast<float>(frames) * 0.05f;
            GameInput::MoveTo(centre + engine::Vec2{std::cos(a), std::sin(a)} * 120.0f);
        }
        scene->Frame(GameplayDriver::kFrame);
        frames += 1;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["game_s_per_s"] = wall > 0 ? frames * GameplayDriver::kFrame / wall : 0;
    state.counters["ropes"] = static_cast<double>(scene->voraManager.ropes.size());
    state.counters["held"] = scene->voraManager.isHit ? 1 : 0;
    state.counters["awake_ropes"] = scene->solver.LastStats().awakeRopes;
    scene.reset();
    GameScene::ResetStatics();
}

void BM_HeadlessFrameIdle(benchmark::State& state) { Run(state, false); }
void BM_HeadlessFrameDragging(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_HeadlessFrameIdle)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrameDragging)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
