// bench-deps: plexo_rope
// The rope solver on the worst board the game builds (8 × 10 slots, 20 ropes of
// 27 particles crossed over one another, pins and columns), the grid against
// all pairs, and the same ropes as Bullet soft bodies on moving pegs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/rope/TangledBoard.h"

#if defined(PLEXO_HAVE_BULLET)
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace {

using namespace plexo::rope;

constexpr float kStep = 0.02f;
constexpr int kPasses = 16;  // solver passes per step, ours and Bullet's

// Worst element stretch, leaving out elements between two held particles and
// the stubs a level build leaves next to a pin (shorter than half the spacing,
// where a hair of motion is a large fraction).
float MaxStretch(const Solver& s) {
    float worst = 0.0f;
    for (int r = 0; r < s.RopeCount(); ++r) {
        const Rope& rope = s.GetRope(r);
        for (const Element& e : rope.Elements()) {
            if (s.InverseMass(e.a) == 0.0f && s.InverseMass(e.b) == 0.0f) continue;
            if (e.restLength < 0.5f * rope.NominalSpacing()) continue;
            worst = std::max(worst, Distance(s.Position(e.a), s.Position(e.b)) / e.restLength - 1.0f);
        }
    }
    return worst;
}

// Pegs circle on the spot together (radius 0.3, one turn per 2 s), so no rope is
// pulled longer than it is: the stretch shown is the solver's, not the scene's.
Vec3 PegAt(Vec3 home, int /*i*/, float t) {
    const float a = 3.14159265f * t;
    return home + Vec3{0.3f * std::cos(a) - 0.3f, 0.0f, 0.3f * std::sin(a)};
}

struct Board {
    std::unique_ptr<Solver> solver;
    TangledBoard board;
    float time = 0.0f;
    explicit Board(float sleepThreshold) {
        SolverDef def = DefaultSolverDef();
        def.substeps = kPasses;
        solver = std::make_unique<Solver>(def);
        board = BuildTangledBoard(*solver);
        solver->SetSleepThreshold(sleepThreshold);
        for (int i = 0; i < 250; ++i) solver->Step(kStep);  // let the pile settle first
    }
    void MovePegs() {
        time += kStep;
        for (std::size_t i = 0; i < board.pinTargets.size(); ++i) {
            const Vec3 p = PegAt(board.pinPositions[i], static_cast<int>(i), time);
            solver->SetTargetPose(board.pinTargets[i], Pose{p, {}});
            solver->SetColliderPose(board.pins[i], Pose{p + Vec3{0.0f, 0.3f, 0.0f}, {}});
        }
    }
};

void Counters(benchmark::State& state, const Solver& s) {
    state.counters["awake_ropes"] = s.LastStats().awakeRopes;
    state.counters["candidate_pairs"] = s.LastStats().candidatePairs;
    state.counters["collider_candidates"] = s.LastStats().colliderCandidates;
    state.counters["particle_contacts"] = static_cast<double>(s.ParticleContacts().size());
    state.counters["collider_contacts"] = static_cast<double>(s.ColliderContacts().size());
    state.counters["max_stretch_pct"] = 100.0 * MaxStretch(s);
}

// Every rope awake (no sleeping), resting crossed on the board: the full cost of a step.
void BM_BoardStepAwake(benchmark::State& state) {
    Board b(0.0f);
    for (auto _ : state) b.solver->Step(kStep);
    Counters(state, *b.solver);
}
BENCHMARK(BM_BoardStepAwake)->Unit(benchmark::kMillisecond);

// Every pin moving: the pile is dragged around all the time.
void BM_BoardStepMovingPegs(benchmark::State& state) {
    Board b(0.005f);
    float worst = 0.0f;
    for (auto _ : state) {
        b.MovePegs();
        b.solver->Step(kStep);
        state.PauseTiming();
        worst = std::max(worst, MaxStretch(*b.solver));
        state.ResumeTiming();
    }
    Counters(state, *b.solver);
    state.counters["max_stretch_pct"] = 100.0 * worst;
}
BENCHMARK(BM_BoardStepMovingPegs)->Unit(benchmark::kMillisecond);

// The game's idle board: everything asleep (threshold 10).
void BM_BoardStepAsleep(benchmark::State& state) {
    Board b(10.0f);
    for (auto _ : state) b.solver->Step(kStep);
    Counters(state, *b.solver);
}
BENCHMARK(BM_BoardStepAsleep)->Unit(benchmark::kMicrosecond);

// Broadphase: the grid against testing every pair, same particles, same pairs.
void Pairs(benchmark::State& state, bool allPairs) {
    Board b(0.0f);
    std::vector<std::pair<int, int>> grid, all, out;
    b.solver->CandidatePairs(false, grid);
    b.solver->CandidatePairs(true, all);
    if (grid != all || grid.empty()) {
        state.SkipWithError("grid and all-pairs found different pairs");
        return;
    }
    for (auto _ : state) {
        b.solver->CandidatePairs(allPairs, out);
        benchmark::DoNotOptimize(out.data());
    }
    int particles = 0;
    for (int s = 0; s < b.solver->SlotCount(); ++s) particles += b.solver->IsActive(s) ? 1 : 0;
    state.counters["particles"] = particles;
    state.counters["pairs"] = static_cast<double>(out.size());
}
void BM_PairsGrid(benchmark::State& state) { Pairs(state, false); }
void BM_PairsAllPairs(benchmark::State& state) { Pairs(state, true); }
BENCHMARK(BM_PairsGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairsAllPairs)->Unit(benchmark::kMicrosecond);

// One run, both ways: the grid's speed-up over testing all pairs.
void BM_PairsGridSpeedup(benchmark::State& state) {
    Board b(0.0f);
    std::vector<std::pair<int, int>> grid, all;
    double tGrid = 0.0, tAll = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        b.solver->CandidatePairs(false, grid);
        auto t1 = std::chrono::steady_clock::now();
        b.solver->CandidatePairs(true, all);
        auto t2 = std::chrono::steady_clock::now();
        tGrid += std::chrono::duration<double, std::micro>(t1 - t0).count();
        tAll += std::chrono::duration<double, std::micro>(t2 - t1).count();
        if (grid != all) {
            state.SkipWithError("grid and all-pairs found different pairs");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["grid_us"] = tGrid / n;
    state.counters["all_pairs_us"] = tAll / n;
    state.counters["speedup"] = tAll / tGrid;
}
BENCHMARK(BM_PairsGridSpeedup)->Unit(benchmark::kMicrosecond);

#if defined(PLEXO_HAVE_BULLET)
// The same 20 ropes of 27 nodes as Bullet soft bodies, anchored on kinematic
// pegs that move like ours, 16 position passes per step. Bullet ropes do not
// collide with each other, so this is a cost baseline only.
class BulletBoard {
public:
    BulletBoard() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), pegShape_(0.12f) {
        Solver layout;
        board_ = BuildTangledBoard(layout);
        world_.setGravity(btVector3(0, -9.81f, 0));
        btSoftBodyWorldInfo& info = world_.getWorldInfo();
        info.m_gravity = btVector3(0, -9.81f, 0);
        info.m_sparsesdf.Initialize();
        for (const Vec3& p : board_.pinPositions) {
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(p.x, p.y, p.z));
            states_.push_back(std::make_unique<btDefaultMotionState>(t));
            btRigidBody::btRigidBodyConstructionInfo ci(0.0f, states_.back().get(), &pegShape_);
            pegs_.push_back(std::make_unique<btRigidBody>(ci));
            pegs_.back()->setCollisionFlags(pegs_.back()->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            pegs_.back()->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(pegs_.back().get());
        }
        for (const auto& [a, b] : board_.ropePins) {
            const Vec3 pa = board_.pinPositions[static_cast<std::size_t>(a)];
            const Vec3 pb = board_.pinPositions[static_cast<std::size_t>(b)];
            btSoftBody* rope = btSoftBodyHelpers::CreateRope(info, btVector3(pa.x, pa.y, pa.z),
                                                             btVector3(pb.x, pb.y, pb.z), 27 - 2, 0);
            rope->m_cfg.piterations = kPasses;
            rope->setTotalMass(2.7f);
            rope->appendAnchor(0, pegs_[static_cast<std::size_t>(a)].get());
            rope->appendAnchor(rope->m_nodes.size() - 1, pegs_[static_cast<std::size_t>(b)].get());
            world_.addSoftBody(rope);
            ropes_.push_back(rope);
        }
        for (int i = 0; i < 250; ++i) Step();
    }
    ~BulletBoard() {
        for (btSoftBody* r : ropes_) {
            world_.removeSoftBody(r);
            delete r;
        }
        for (auto& p : pegs_) world_.removeRigidBody(p.get());
    }
    void Step() {
        time_ += kStep;
        for (std::size_t i = 0; i < pegs_.size(); ++i) {
            const Vec3 p = PegAt(board_.pinPositions[i], static_cast<int>(i), time_);
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(p.x, p.y, p.z));
            states_[i]->setWorldTransform(t);
        }
        world_.stepSimulation(kStep, 1, kStep);
    }
    float MaxStretch() const {
        float worst = 0.0f;
        for (btSoftBody* r : ropes_)
            for (int i = 0; i < r->m_links.size(); ++i) {
                const btSoftBody::Link& l = r->m_links[i];
                worst = std::max(worst, static_cast<float>((l.m_n[0]->m_x - l.m_n[1]->m_x).length() / l.m_rl) - 1.0f);
            }
        return worst;
    }

private:
    TangledBoard board_;
    btSoftBodyRigidBodyCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btSoftRigidDynamicsWorld world_;
    btSphereShape pegShape_;
    std::vector<std::unique_ptr<btDefaultMotionState>> states_;
    std::vector<std::unique_ptr<btRigidBody>> pegs_;
    std::vector<btSoftBody*> ropes_;
    float time_ = 0.0f;
};

void BM_BulletRopesMovingPegs(benchmark::State& state) {
    BulletBoard bullet;
    float worst = 0.0f;
    for (auto _ : state) {
        bullet.Step();
        state.PauseTiming();
        worst = std::max(worst, bullet.MaxStretch());
        state.ResumeTiming();
    }
    state.counters["max_stretch_pct"] = 100.0 * worst;
}
BENCHMARK(BM_BulletRopesMovingPegs)->Unit(benchmark::kMillisecond);

double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Both in one run, step for step on the same moving pegs: costs and stretches
// side by side. The machine is shared and noisy, so the figures are the
// medians of the steps (a step that another job interrupted is one sample,
// not a tenth of the mean).
void BM_OursAgainstBullet(benchmark::State& state) {
    Board ours(0.005f);
    BulletBoard bullet;
    std::vector<double> tOurs, tBullet;
    tOurs.reserve(1 << 16);
    tBullet.reserve(1 << 16);
    float stretchOurs = 0.0f, stretchBullet = 0.0f;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ours.MovePegs();
        ours.solver->Step(kStep);
        auto t1 = std::chrono::steady_clock::now();
        bullet.Step();
        auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        tOurs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tBullet.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        stretchOurs = std::max(stretchOurs, MaxStretch(*ours.solver));
        stretchBullet = std::max(stretchBullet, bullet.MaxStretch());
        state.ResumeTiming();
    }
    const double oursMs = Median(tOurs), bulletMs = Median(tBullet);
    state.counters["ours_ms"] = oursMs;
    state.counters["bullet_ms"] = bulletMs;
    state.counters["ours_max_stretch_pct"] = 100.0 * stretchOurs;
    state.counters["bullet_max_stretch_pct"] = 100.0 * stretchBullet;
    state.counters["bullet_over_ours"] = oursMs > 0.0 ? bulletMs / oursMs : 0.0;
}
BENCHMARK(BM_OursAgainstBullet)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
