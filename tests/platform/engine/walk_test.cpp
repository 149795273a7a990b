// The frame's walk over behaviours while they change under it. The rule the
// game relies on: in each phase the behaviours are visited in the order they
// were added, and a behaviour is visited when, at the moment the walk reaches
// its place, it has started, is enabled, its node is active in the hierarchy
// and no destroy was asked for. Behaviours added during the walk wait for the
// next frame's starts.
//
// Probes check that rule from inside the walk: between two visits no other
// code runs, so every behaviour between the previous visit's place and this
// one must be unfit right now; after the last visit a routine (the first one
// started, so the first to resume after Update) checks the tail. Seeded random
// mutations from inside Update and from routines drive the walk.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace plexo::engine::test {
namespace {

class Probe;

struct Model {
    std::vector<ObjectRef<Probe>> probes;  // in the order they were added
    std::vector<ObjectRef<Node>> nodes;
    std::mt19937 rng;
    // The walk of this frame's Update phase.
    int64_t walkFrame = -1;
    int lastVisited = -1;
    size_t limit = 0;
    std::vector<std::string> failures;
    int visits = 0;

    int Pick(int n) { return n > 0 ? static_cast<int>(rng() % static_cast<uint32_t>(n)) : 0; }
    void Fail(std::string what) {
        if (failures.size() < 10) failures.push_back("frame " + std::to_string(Time::frameCount()) + ": " + what);
    }
    void Mutate();
    void CheckUnfit(int from, int to, const char* where);
};
Model* g_model = nullptr;

class Probe : public Behaviour {
public:
    explicit Probe(int index) : index_(index) {}
    void Start() override { started = true; }
    void Update() override;
    // Worked out from the parent chain, not from the engine's own bookkeeping.
    bool Fit() const { return started && enabled() && ActiveUpTheChain(node()) && !isDestroying(); }
    static bool ActiveUpTheChain(const Node* n) {
        for (; n; n = n->parent())
            if (!n->activeSelf()) return false;
        return true;
    }
    bool started = false;
    int index_;
};

void Model::CheckUnfit(int from, int to, const char* where) {
    for (int i = from; i < to; ++i)
        if (Probe* p = probes[static_cast<size_t>(i)].Get(); p && p->Fit())
            Fail(std::string("probe ") + std::to_string(i) + " fit but skipped " + where);
    for (auto& ref : nodes)
        if (Node* n = ref.Get(); n && n->activeInHierarchy() != Probe::ActiveUpTheChain(n))
            Fail(std::string("activeInHierarchy of a node is stale ") + where);
}

void Probe::Update() {
    Model& m = *g_model;
    ++m.visits;
    if (m.walkFrame != Time::frameCount()) {
        m.walkFrame = Time::frameCount();
        m.lastVisited = -1;
        m.limit = m.probes.size();
    }
    if (!Fit()) m.Fail("probe " + std::to_string(index_) + " visited while unfit");
    if (index_ <= m.lastVisited) m.Fail("probe " + std::to_string(index_) + " visited out of order");
    if (static_cast<size_t>(index_) >= m.limit) m.Fail("probe " + std::to_string(index_) + " added during the walk");
    m.CheckUnfit(m.lastVisited + 1, index_, "before a visit");
    m.lastVisited = index_;
    if (m.Pick(3) == 0) m.Mutate();
}

void Model::Mutate() {
    const int np = static_cast<int>(probes.size());
    const int nn = static_cast<int>(nodes.size());
    Probe* p = probes[static_cast<size_t>(Pick(np))].Get();
    Node* n = nodes[static_cast<size_t>(Pick(nn))].Get();
    Node* other = nodes[static_cast<size_t>(Pick(nn))].Get();
    switch (Pick(9)) {
        case 0:
        case 1:
            if (p) p->SetEnabled(!p->enabled());
            break;
        case 2:
        case 3:
            if (n) n->SetActive(!n->activeSelf());
            break;
        case 4:
            if (n && other && !other->IsChildOf(n)) n->SetParent(other);
            break;
        case 5:
            if (n) n->SetParent(nullptr);
            break;
        case 6:
            if (p && Pick(2) == 0) Destroy(p);
            else if (n && Pick(4) == 0) Destroy(n);
            break;
        default:
            if (n && probes.size() < 300 && !n->isDestroying()) {
                if (Pick(2) == 0) {
                    Node* c = Node::Create("n", n);
                    nodes.emplace_back(c);
                    n = c;
                }
                probes.emplace_back(n->AddBehaviour<Probe>(static_cast<int>(probes.size())));
            }
            break;
    }
}

// The first routine started: resumes right after the Update walk, checks its
// tail, then changes things itself (outside any walk).
Routine TailChecker(Model* m) {
    for (;;) {
        co_await NextFrame();
        const int from = m->walkFrame == Time::frameCount() ? m->lastVisited + 1 : 0;
        const int to = m->walkFrame == Time::frameCount() ? static_cast<int>(m->limit) : static_cast<int>(m->probes.size());
        m->CheckUnfit(from, to, "after the last visit");
        for (int k = m->Pick(3); k > 0; --k) m->Mutate();
    }
}

class WalkTest : public EngineTest {};

TEST_F(WalkTest, VisitsExactlyTheFitBehavioursInOrderWhileTheyChange) {
    Log::SetStderr(false);
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        ResetRegistry::ResetAll();
        Model m;
        m.rng.seed(seed);
        g_model = &m;
        Routines::StartDetached(TailChecker(&m));
        for (int i = 0; i < 12; ++i) {
            Node* parent = i > 2 ? m.nodes[static_cast<size_t>(m.Pick(i))].Get() : nullptr;
            Node* n = Node::Create("n", parent);
            m.nodes.emplace_back(n);
            for (int k = 0; k < 1 + i % 3; ++k)
                m.probes.emplace_back(n->AddBehaviour<Probe>(static_cast<int>(m.probes.size())));
        }
        Frames(150);
        g_model = nullptr;
        EXPECT_TRUE(m.failures.empty()) << "seed " << seed << ": " << m.failures.front();
        // The mutations must leave enough alive for the check to mean something.
        EXPECT_GT(m.visits, 100) << "seed " << seed;
        ResetRegistry::ResetAll();
    }
}

// The walks skip a behaviour whose type keeps Behaviour's empty callback; every
// way of overriding one must still be seen.
int g_fixed = 0, g_update = 0, g_late = 0;
class PublicOverride : public Behaviour {
public:
    void Update() override { ++g_update; }
};
class PrivateOverride : public Behaviour {
    void FixedUpdate() override { ++g_fixed; }
    void LateUpdate() override { ++g_late; }
};
class InheritsOverride : public PublicOverride {};
class HidesWithOverload : public PublicOverride {
public:
    using PublicOverride::Update;
    void Update(int) {}
};
class NoOverride : public Behaviour {};

TEST_F(WalkTest, EveryWayOfOverridingACallbackIsWalked) {
    g_fixed = g_update = g_late = 0;
    Node* n = Node::Create("n");
    n->AddBehaviour<NoOverride>();
    n->AddBehaviour<PublicOverride>();
    n->AddBehaviour<PrivateOverride>();
    n->AddBehaviour<InheritsOverride>();
    n->AddBehaviour<HidesWithOverload>();
    Frames(3, 0.02);  // one physics step a frame
    EXPECT_EQ(g_update, 9);
    EXPECT_EQ(g_fixed, 3);
    EXPECT_EQ(g_late, 3);
}

}  // namespace
}  // namespace plexo::engine::test
