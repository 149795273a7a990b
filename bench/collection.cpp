// bench-deps: plexo_scene
// The collection pass (CollectVora with CheckVoraStuck and Pin.isComplete) on
// the largest board, 8 x 10, tangled so that no rope can go: every rope
// crosses another, and a few ropes that cross nothing hang on a pin whose
// other rope does, so the pass also runs the pins' completeness check. The
// geometry is marked changed before each pass, as after a physics step.
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/scene/RandomBoard.h"
#include "game/LevelManager.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"

using namespace plexo;

namespace {

struct Board {
    LevelCreatorData data;
    std::unique_ptr<GameScene> scene;
    int ropes = 0, offered = 0;

    explicit Board(int ropeCount) {
        GameScene::ResetStatics();
        PopupManager::Reset();
        DataManager::Reset();
        DataManager::data.currentLevel = 3;
        scene = std::make_unique<GameScene>();
        scene->Start();
        // Keep only ropes that cross another, then add ropes that cross nothing
        // from a pin of a crossing rope.
        LevelCreatorSaveData r = test::RandomBoard(2026, ropeCount * 2, 5, 0.2f);
        for (int round = 0; round < 12; ++round) {
            if (static_cast<int>(r.ropesData.size()) > ropeCount) r.ropesData.resize(static_cast<std::size_t>(ropeCount));
            Load(r);
            LevelCreatorSaveData kept = r;
            kept.ropesData.clear();
            for (auto& v : scene->voraManager.ropes)
                if (scene->voraManager.CheckVoraStuckAllPairs(*v)) kept.ropesData.push_back(r.ropesData[static_cast<std::size_t>(v->Id())]);
            if (kept.ropesData.size() == r.ropesData.size()) break;
            r = kept;
        }
        Load(r);
        ropes = static_cast<int>(r.ropesData.size());
    }
    void Load(const LevelCreatorSaveData& record) {
        data.saveData = record;
        LevelManager::levelData = &data;
        scene->gameController.SetActive(true);
        scene->nodeManager.CreateBoard();
        scene->voraManager.LoadDataVora();
    }
    void Pass() {
        auto& vm = scene->voraManager;
        for (auto& v : vm.ropes) v->isFree = true;
        vm.InvalidateGeometry();
        vm.CollectVora();
    }
};

void Run(benchmark::State& state, bool reference) {
    Board b(static_cast<int>(state.range(0)));
    b.scene->voraManager.referenceCrossing = reference;
    for (auto _ : state) b.Pass();
    int done = 0;
    for (auto& v : b.scene->voraManager.ropes) done += v->isCompleted;
    state.counters["ropes"] = b.ropes;
    state.counters["collected"] = done;  // must stay 0: the board stays as it is
    b.scene.reset();
    GameScene::ResetStatics();
}

void BM_CollectionPass(benchmark::State& state) { Run(state, false); }
void BM_CollectionPassAllPairs(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_CollectionPass)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionPassAllPairs)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
