/*
 * Checks the life of nodes and behaviours: waking, enabling, starting, updating, reparenting,
 * scene changes and destruction. Recorder writes its callbacks as "tag.Callback" into the list
 * g_calls points to, and the fixture points that at its own member for the length of a test. Much
 * of what is checked is timing: Awake and OnEnable run at once on an active node, Start waits for
 * a frame, and destroys and scene loads asked for during a frame take effect in its late phase.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace plexo::engine::test {
namespace {

// Null outside a LifecycleTest, in which case Recorder logs nothing.
std::vector<std::string>* g_calls = nullptr;

// The tag tells several recorders apart in one list. FixedUpdate only counts: a 1/60 s frame may
// hold no 0.02 s step, so logging it would make the expected lists depend on frame length.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag = "R") : tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++updates;
        Add("Update");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationPause(bool p) override { Add(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Add(f ? "Focus" : "Unfocus"); }
    int updates = 0, fixed = 0;
    int wiredBeforeAwake = -1;
    int wired = 0;

private:
    void Add(const char* what) {
        if (g_calls) g_calls->push_back(tag_ + "." + what);
    }
    std::string tag_;
};

// Adds nothing; it exists so that lookups by exact type and by base type give different answers.
class Derived : public Recorder {};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls = &calls;
    }
    // The base goes first, so callbacks run during its teardown still find a live list. The
    // pointer must then be cleared, as the list dies with the fixture.
    void TearDown() override {
        EngineTest::TearDown();
        g_calls = nullptr;
    }
    std::vector<std::string> calls;
};

// The first check comes before any frame, so both calls must have been made inside AddBehaviour.
TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    Node* n = Node::Create("a");
    auto* r = n->AddBehaviour<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.Update"}));
    EXPECT_EQ(r->updates, 2);
}

TEST_F(LifecycleTest, InactiveNodeWakesWhenFirstActivatedAndDisablesWithParent) {
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    parent->SetActive(false);
    auto* r = child->AddBehaviour<Recorder>();
    Frames(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays true; only the parent keeps it inactive.
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Frames(1);
    parent->SetActive(false);
    Frames(3);
    // One frame active, three inactive: the count stays at 1. The frame after reactivation makes
    // it 2.
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(calls.back(), "R.OnDisable");
    parent->SetActive(true);
    // Awake and Start never run twice.
    Frames(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.Awake"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.Start"), 1);
    EXPECT_EQ(r->updates, 2);
}

// Awake depends only on the node being active, while OnEnable, Start and Update also need the
// behaviour's own enabled flag. The late SetEnabled therefore brings the other three but no second
// Awake.
TEST_F(LifecycleTest, DisabledBehaviourAwakesButNeitherEnablesNorUpdates) {
    Node* n = Node::Create("a");
    n->SetActive(false);
    auto* r = n->AddBehaviour<Recorder>();
    r->SetEnabled(false);
    n->SetActive(true);
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake"}));
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheLatePhaseAndTakesChildren) {
    class Killer : public Behaviour {
    public:
        Node* victim = nullptr;
        bool sawAlive = false;
        void Update() override {
            // The victim is cleared after the first destroy, so later updates do not touch a node
            // that is gone.
            if (!victim) return;
            ObjectRef<Node> ref(victim);
            Destroy(victim);
            sawAlive = ref.Get() != nullptr;  // still there until the late phase
            victim = nullptr;
        }
    };
    Node* a = Node::Create("a");
    Node* child = Node::Create("child", a);
    child->AddBehaviour<Recorder>("C");
    Node* k = Node::Create("k");
    auto* killer = k->AddBehaviour<Killer>();
    killer->victim = a;
    // A raw pointer would dangle after the frame; the reference turns null and can still be asked.
    ObjectRef<Node> childRef(child);
    Frames(1);
    EXPECT_TRUE(killer->sawAlive);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(FindByName("child"), nullptr);
    // Destroying the parent disables the child's behaviour first and destroys it last.
    EXPECT_EQ(calls.back(), "C.OnDestroy");
    EXPECT_EQ(calls[calls.size() - 2], "C.OnDisable");
}

TEST_F(LifecycleTest, AwakeBatchLetsTheBuilderWireFieldsFirst) {
    class Wired : public Behaviour {
    public:
        int value = 0;
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Wired* w;
    {
        // While the batch is in scope Awake is held back; it runs at the closing brace. Without
        // it, AddBehaviour would call Awake at once and seenInAwake would be 0, not 7.
        AwakeBatch batch;
        w = Node::Create("w")->AddBehaviour<Wired>();
        w->value = 7;
        EXPECT_EQ(w->seenInAwake, -1);
    }
    EXPECT_EQ(w->seenInAwake, 7);
}

// FindFirstActive skips subclasses, but FindAll counts them: with b inactive it finds only the
// Derived, and with true it also takes in the inactive Recorder.
TEST_F(LifecycleTest, FindFirstActiveMatchesTheExactTypeOnly) {
    Node* a = Node::Create("a");
    a->AddBehaviour<Derived>();
    EXPECT_EQ(FindFirstActive<Recorder>(), nullptr);
    EXPECT_NE(FindFirstActive<Derived>(), nullptr);
    Node* b = Node::Create("b");
    auto* r = b->AddBehaviour<Recorder>();
    EXPECT_EQ(FindFirstActive<Recorder>(), r);
    b->SetActive(false);
    EXPECT_EQ(FindFirstActive<Recorder>(), nullptr);
    EXPECT_EQ(FindAll<Recorder>().size(), 1u);  // the derived one, active
    EXPECT_EQ(FindAll<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    Node* p = Node::Create("p");
    p->localPosition = {1, 2, 3};
    p->SetLocalEulerAngles({0, 90, 0});
    p->localScale = {2, 2, 2};
    Node* c = Node::Create("c");
    c->localPosition = {5, 0, 0};
    c->SetParent(p, true);
    EXPECT_NEAR(c->position().x, 5, 1e-5);
    EXPECT_NEAR(c->position().y, 0, 1e-5);
    EXPECT_NEAR(c->position().z, 0, 1e-5);
    // To keep a world scale of 1 under a parent scaled by 2, the local scale has to be halved.
    EXPECT_NEAR(c->lossyScale().x, 1, 1e-5);
    Node* d = Node::Create("d");
    d->localPosition = {1, 0, 0};
    d->SetParent(p, false);
    // (1,0,0) scaled by 2 and turned 90 deg about y lands on -z (left-handed: +x -> -z).
    EXPECT_NEAR(d->position().x, 1, 1e-5);
    EXPECT_NEAR(d->position().z, 3 - 2, 1e-5);
    EXPECT_EQ(p->childCount(), 2);
    // No cycles.
    p->SetParent(d);
    // d is already a child of p, so the request is refused and p stays a root.
    EXPECT_EQ(p->parent(), nullptr);
}

// World poses are remembered per node; whatever changes up the chain (a local
// field set directly, a reparent, a destroyed and recreated parent), a read
// must give exactly what the arithmetic over the chain gives now.
TEST_F(LifecycleTest, WorldPoseFollowsEveryChangeUpTheChain) {
    // Works the rotation out anew from the root down, as a check on the remembered one. It
    // normalises at every level because the comparison is bit for bit and another order of
    // rounding would differ. A lambda cannot name itself, so it receives itself as an argument.
    auto worldRotation = [](auto&& self, const Node* n) -> Quat {
        return n->parent() ? (self(self, n->parent()) * n->localRotation).Normalized() : n->localRotation;
    };
    // Compares the bits, so even the last digit or the sign of a zero counts as a difference.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The fixed seed makes a failing sequence repeat on the next run of the same build.
    std::mt19937 rng(7);
    auto r = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Node*> chain;
    // Each node hangs under the one before, five deep, so a change to the first must reach the
    // last.
    for (int i = 0; i < 5; ++i) chain.push_back(Node::Create("n" + std::to_string(i), i ? chain.back() : nullptr));
    Node* loose = Node::Create("loose");
    int mismatches = 0;
    for (int step = 0; step < 400; ++step) {
        Node* n = chain[rng() % chain.size()];
        switch (rng() % 5) {
            case 0: n->localPosition = {r(-3, 3), r(-3, 3), r(-3, 3)}; break;
            case 1: n->SetLocalEulerAngles({r(0, 360), r(0, 360), r(0, 360)}); break;
            case 2: n->localScale = {r(0.5f, 2), r(0.5f, 2), r(0.5f, 2)}; break;
            // Writes straight to a field with no setter call, so a remembered pose can't rely on
            // being told of changes.
            case 3: n->localPosition.x = -n->localPosition.x; break;  // one component alone
            // The loose node moves between the chain nodes and the root, but never becomes a
            // parent itself, so no cycle can arise.
            default: loose->SetParent(rng() % 2 ? n : nullptr, rng() % 2 == 0); break;
        }
        // The last node feels changes at every level, the middle one must ignore those below it,
        // and the loose one adds reparenting.
        for (const Node* m : {chain.back(), chain[2], loose}) {
            // Read twice: the second read comes from what the first remembered.
            for (int k = 0; k < 2; ++k) {
                Vec3 p = m->position();
                Vec3 want = m->parent() ? m->parent()->TransformPoint(m->localPosition) : m->localPosition;
                Quat q = m->rotation(), wq = worldRotation(worldRotation, m);
                if (!same(p.x, want.x) || !same(p.y, want.y) || !same(p.z, want.z) || !same(q.x, wq.x) ||
                    !same(q.y, wq.y) || !same(q.z, wq.z) || !same(q.w, wq.w))
                    ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // A parent destroyed and another made (perhaps at the same address) is a new chain.
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    parent->localPosition = {1, 0, 0};
    EXPECT_EQ(child->position().x, 1.0f);
    // Detached first, since destroying the parent would take the child with it.
    child->SetParent(nullptr, false);
    Destroy(parent);
    // The destroy is carried out in this frame's late phase; only then can the address be used
    // again.
    Frames(1);
    Node* other = Node::Create("p2");
    other->localPosition = {4, 0, 0};
    child->SetParent(other, false);
    EXPECT_EQ(child->position().x, 4.0f);
}

TEST_F(LifecycleTest, ApplicationCallbacksReachActiveBehaviours) {
    Node::Create("a")->AddBehaviour<Recorder>("A");
    Node* b = Node::Create("b");
    b->AddBehaviour<Recorder>("B");
    b->SetActive(false);
    // Drops the calls from setup, among them B's OnDisable, so only the application callbacks
    // remain.
    calls.clear();
    Application::SetPaused(true);
    Application::SetFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Pause", "A.Unfocus"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsDontDestroyOnLoadNodes) {
    int built = 0;
    // The builder runs when the load is carried out, not when the scene is registered or asked
    // for.
    SceneManager::RegisterScene("One", [&](Scene& s) {
        ++built;
        s.CreateNode("inOne")->AddBehaviour<Recorder>("One");
        Node* keep = s.CreateNode("keeper");
        keep->AddBehaviour<Recorder>("Keep");
        DontDestroyOnLoad(keep);
    });
    SceneManager::RegisterScene("Two", [&](Scene& s) { s.CreateNode("inTwo"); });
    ASSERT_TRUE(SceneManager::LoadScene("One"));
    EXPECT_EQ(built, 0);  // loads wait for the late phase (or a flush from top-level code)
    SceneManager::FlushPendingLoad();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
    Frames(1);
    // Asked for during a frame: happens in its late phase.
    class Loader : public Behaviour {
    public:
        void Update() override {
            // Loader sits on the node that survives the load, so without the flag it would ask for
            // the scene again in the second frame.
            if (!done) SceneManager::LoadScene("Two");
            done = true;
        }
        bool done = false;
    };
    FindByName("keeper")->AddBehaviour<Loader>();
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    EXPECT_EQ(FindByName("inOne"), nullptr);
    EXPECT_NE(FindByName("keeper"), nullptr);
    EXPECT_NE(FindByName("inTwo"), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "One.OnDestroy"), calls.end());
    // The kept node is not rebuilt or destroyed; its behaviours carry on in the new scene.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Keep.OnDestroy"), calls.end());
    // An unregistered name is refused at once with false and a log line that names it.
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(LogHas("Nowhere"));
}

TEST_F(LifecycleTest, AsyncLoadHoldsActivationAtNinetyPercent) {
    SceneManager::RegisterScene("Game", [](Scene& s) { s.CreateNode("board"); });
    auto op = SceneManager::LoadSceneAsync("Game");
    // Set before any frame runs, so the load cannot activate first. Progress then stops at 0.9 and
    // no node of the scene exists until the flag is true again, after which one frame finishes it.
    op->allowSceneActivation = false;
    bool completed = false;
    op->OnCompleted([&] { completed = true; });
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(FindByName("board"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_NE(FindByName("board"), nullptr);
}

TEST_F(LifecycleTest, EventSubscriptionsEndWithTheirOwner) {
    Event<int> ev;
    Node* owner = Node::Create("owner");
    auto* b = owner->AddBehaviour<Recorder>();
    int ownerCalls = 0, freeCalls = 0;
    ev.Subscribe(b, [&](int v) { ownerCalls += v; });
    ev.Subscribe([&](int v) { freeCalls += v; });
    ev.Invoke(1);
    Destroy(owner);
    ev.Invoke(1);  // silent from the moment the destroy is asked for
    Frames(1);     // and gone in the late phase
    ev.Invoke(1);
    EXPECT_EQ(ownerCalls, 1);
    // The unowned subscriber hears all three calls, the owned one only the first, and it alone is
    // left in the count.
    EXPECT_EQ(freeCalls, 3);
    EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(LifecycleTest, EventToleratesSubscribersChangingTheListDuringInvoke) {
    Event<> ev;
    int a = 0, late = 0;
    uint64_t id = 0;
    // The subscriber removes itself while it is running and adds another. The new one waits for
    // the next Invoke: if it ran in the same one, late would end at 2. The id is captured by
    // reference because Subscribe returns it only afterwards.
    id = ev.Subscribe([&] {
        ++a;
        ev.Unsubscribe(id);
        ev.Subscribe([&] { ++late; });
    });
    ev.Invoke();
    ev.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(LifecycleTest, ResetAllDestroysEverythingAndRunsOnDestroy) {
    Node::Create("a")->AddBehaviour<Recorder>("A");
    Frames(3);
    // Needs no frame: objects are destroyed within the call, and the frame counter starts again
    // from 0.
    ResetRegistry::ResetAll();
    EXPECT_EQ(calls.back(), "A.OnDestroy");
    EXPECT_EQ(FindByName("a"), nullptr);
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(LifecycleTest, ExceptionInABehaviourIsLoggedAndTheFrameGoesOn) {
    class Thrower : public Behaviour {
    public:
        void Update() override { throw std::runtime_error("boom"); }
    };
    Node::Create("t")->AddBehaviour<Thrower>();
    auto* r = Node::Create("r")->AddBehaviour<Recorder>();
    Frames(2);
    // The throw costs only the behaviour that threw; the recorder still gets both updates.
    EXPECT_EQ(r->updates, 2);
    EXPECT_TRUE(LogHas("boom"));
}

}  // namespace
}  // namespace plexo::engine::test
