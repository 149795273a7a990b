// bench-deps: plexo_engine
// The engine's own cost per frame, without the game: a frame with N behaviours
// updating, N routines waiting on a timer each frame, and N tweens running.
// The game's boards have a few hundred objects; 1000 is a generous ceiling.
// allocs_per_frame = heap allocations per frame in the timed loop, after a
// second of warm-up.
#include <benchmark/benchmark.h>

#include "AllocCount.h"

#include <functional>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

using namespace plexo::engine;

namespace {
class Spinner : public Behaviour {
public:
    void Update() override { node()->Rotate({0, 1, 0}); }
};

Routine Blink(Node* n) {
    for (;;) {
        n->SetActive(true);
        co_await Wait(0.1f);
    }
}

void BM_Frame(benchmark::State& state) {
    ResetRegistry::ResetAll();
    Log::SetStderr(false);
    const int n = static_cast<int>(state.range(0));
    Node* root = Node::Create("root");
    for (int i = 0; i < n; ++i) {
        Node* c = Node::Create("c", root);
        auto* s = c->AddBehaviour<Spinner>();
        s->StartRoutine(Blink(c));
        Tweens::LocalMove(c, {1, 0, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 60; ++i) Engine::Tick(1.0 / 60.0);
    const uint64_t allocs0 = plexo::bench::HeapAllocs();
    for (auto _ : state) Engine::Tick(1.0 / 60.0);
    const double allocs = static_cast<double>(plexo::bench::HeapAllocs() - allocs0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["allocs_per_frame"] = allocs / static_cast<double>(state.iterations());
    ResetRegistry::ResetAll();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000);

void BM_CreateDestroy(benchmark::State& state) {
    ResetRegistry::ResetAll();
    Log::SetStderr(false);
    for (auto _ : state) {
        Node* n = Node::Create("n");
        n->AddBehaviour<Spinner>();
        Destroy(n);
    }
    ResetRegistry::ResetAll();
}
BENCHMARK(BM_CreateDestroy);
}  // namespace

BENCHMARK_MAIN();
