// bench-deps: plexo_scene
// One whole headless frame (Engine::Tick of 1/60 s: physics steps due with the
// ropes' tension steps and the rope solver, input, the collection timer,
// routines, tweens) on the largest board (8 x 10) with a tangle of ropes.
// "Idle": the board as the player looks at it (the solver falls asleep 1.5 s
// after the last move); "Dragging": a pin held and moved in a circle, so the
// solver never sleeps. game_s_per_s = game seconds simulated per wall second;
// allocs_per_frame = heap allocations per frame in the timed loop (after a
// second of warm-up, so every list has grown to its steady size).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "AllocCount.h"
#include "../tests/scene/LoadRecord.h"
#include "../tests/scene/RandomBoard.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/DataManager.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

using namespace plexo;

namespace {

void Run(benchmark::State& state, bool drag) {
    engine::ResetRegistry::ResetAll();
    engine::Screen::SetSize(1080, 1920);
    DataManager::data = DataModule::FirstRun();
    DataManager::data.currentLevel = 3;
    auto scene = std::make_unique<GameScene>();
    GameplayDriver driver(*scene);
    driver.Frames(1);
    test::LoadRecord(*scene, test::RandomBoard(2026, static_cast<int>(state.range(0)), 5, 0.2f));
    driver.Seconds(1.0f);
    int pin = -1;
    if (drag) {
        // The first pin the finger can take.
        for (Pin* p : scene->pinManager->pins) {
            if (!p->shown() || p->isLocked || p->isCollect) continue;
            driver.PressPin(p->Id());
            if (scene->voraManager->isHit) {
                pin = p->Id();
                break;
            }
            driver.Release();
            driver.Seconds(0.5f);
        }
    }
    const engine::Vec3 m = engine::Input::mousePosition();
    const engine::Vec2 centre{m.x, m.y};
    double frames = 0;
    // Warm-up at the same pace, so the timed frames see the board as it will stay.
    for (int i = 0; i < 60; ++i) {
        if (pin >= 0) {
            float a = static_cast<float>(frames) * 0.05f;
            engine::Input::FeedPointerPosition(centre + engine::Vec2{std::cos(a), std::sin(a)} * 120.0f);
        }
        engine::Engine::Tick(GameplayDriver::kFrame);
        frames += 1;
    }
    const double warm = frames;
    const uint64_t allocs0 = bench::HeapAllocs();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (pin >= 0) {
            float a = static_cast<float>(frames) * 0.05f;
            engine::Input::FeedPointerPosition(centre + engine::Vec2{std::cos(a), std::sin(a)} * 120.0f);
        }
        engine::Engine::Tick(GameplayDriver::kFrame);
        frames += 1;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t allocs = bench::HeapAllocs() - allocs0;
    frames -= warm;
    state.counters["game_s_per_s"] = wall > 0 ? frames * GameplayDriver::kFrame / wall : 0;
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocs) / frames : 0;
    state.counters["ropes"] = static_cast<double>(scene->voraManager->ropes.size());
    state.counters["held"] = scene->voraManager->isHit ? 1 : 0;
    const auto& st = scene->solver->LastStats();
    state.counters["awake_ropes"] = st.awakeRopes;
    state.counters["candidate_pairs"] = st.candidatePairs;
    state.counters["collider_candidates"] = st.colliderCandidates;
    scene.reset();
    engine::ResetRegistry::ResetAll();
}

void BM_HeadlessFrameIdle(benchmark::State& state) { Run(state, false); }
void BM_HeadlessFrameDragging(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_HeadlessFrameIdle)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrameDragging)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
