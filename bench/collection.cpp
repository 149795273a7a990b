// bench-deps: plexo_scene
// The collection pass (CollectVora with CheckVoraStuck and Pin.isComplete) on
// the largest board, 8 x 10, tangled so that no rope can go: every rope
// crosses another, and ropes that cross nothing hang on a pin whose other rope
// does, so the pass also runs the pins' completeness check. The geometry is
// marked changed before each pass, as after a physics step.
#include <benchmark/benchmark.h>

#include "../tests/scene/LoadRecord.h"
#include "../tests/scene/RandomBoard.h"
#include "game/LevelManager.h"
#include "game/Vora.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/DataManager.h"
#include "scene/GameScene.h"

using namespace plexo;

namespace {

struct Board {
    std::unique_ptr<GameScene> scene;
    int ropes = 0;

    explicit Board(int ropeCount) {
        engine::ResetRegistry::ResetAll();
        DataManager::data = DataModule::FirstRun();
        DataManager::data.currentLevel = 3;
        scene = std::make_unique<GameScene>();
        engine::Engine::Tick(1.0 / 60.0);
        // Keep only ropes that cross another.
        LevelCreatorSaveData r = test::RandomBoard(2026, ropeCount * 2, 5, 0.2f);
        for (int round = 0; round < 12; ++round) {
            if (static_cast<int>(r.ropesData.size()) > ropeCount) r.ropesData.resize(static_cast<std::size_t>(ropeCount));
            Load(r);
            LevelCreatorSaveData kept = r;
            kept.ropesData.clear();
            for (Vora* v : scene->voraManager->ropes)
                if (scene->voraManager->CheckVoraStuckAllPairs(*v))
                    kept.ropesData.push_back(r.ropesData[static_cast<std::size_t>(v->Id())]);
            if (kept.ropesData.size() == r.ropesData.size()) break;
            r = kept;
        }
        Load(r);
        ropes = static_cast<int>(r.ropesData.size());
    }
    ~Board() {
        scene.reset();
        engine::ResetRegistry::ResetAll();
    }
    void Load(const LevelCreatorSaveData& record) { test::LoadRecord(*scene, record); }
    void Pass() {
        auto& vm = *scene->voraManager;
        for (Vora* v : vm.ropes) v->isFree = true;
        vm.InvalidateGeometry();
        vm.CollectVora();
    }
};

void Run(benchmark::State& state, bool reference) {
    Board b(static_cast<int>(state.range(0)));
    b.scene->voraManager->referenceCrossing = reference;
    for (auto _ : state) b.Pass();
    int done = 0;
    for (Vora* v : b.scene->voraManager->ropes) done += v->isCompleted;
    state.counters["ropes"] = b.ropes;
    state.counters["collected"] = done;  // stays 0: the board is the same for every pass
}

void BM_CollectionPass(benchmark::State& state) { Run(state, false); }
void BM_CollectionPassAllPairs(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_CollectionPass)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionPassAllPairs)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
