/*
 * Drives the engine with hand-picked frame lengths and checks how game time, physics steps and
 * frame phases follow from them. A frame adds its scaled and clamped length to game time, and
 * physics then runs in steps of 0.02 s, each calling FixedUpdate and the step hooks. Behaviours,
 * hooks, tweens, routines and queued actions append to one shared list, so a test can compare the
 * order of a whole frame.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

namespace plexo::engine::test {
namespace {

class FrameTest : public EngineTest {};

struct StepCase {
    const char* name;
    double frameSeconds;
    int frames;
    int64_t expectedSteps;
};

class PhysicsStepRate : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

// The hook's own count and the engine's counter must agree, so a step that skipped its hooks would
// show up here.
TEST_P(PhysicsStepRate, FiftyStepsPerGameSecond) {
    const StepCase& c = GetParam();
    int64_t hookSteps = 0;
    float dtSeen = 0;
    Engine::AddPhysicsStepHook([&](float dt) {
        ++hookSteps;
        dtSeen = dt;
    });
    for (int i = 0; i < c.frames; ++i) Engine::Tick(c.frameSeconds);
    EXPECT_EQ(hookSteps, c.expectedSteps);
    EXPECT_EQ(Engine::physicsStepCount(), c.expectedSteps);
    EXPECT_FLOAT_EQ(dtSeen, 0.02f);
}

// The frame rate must not change the step count: 30 frames of 1/30 s and 144 of 1/144 s both make
// one second, hence 50 steps, despite rounding in the sum. The row names become test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rates, PhysicsStepRate,
                         ::testing::Values(StepCase{"fps30", 1.0 / 30, 30, 50}, StepCase{"fps60", 1.0 / 60, 60, 50},
                                           StepCase{"fps144", 1.0 / 144, 144, 50},
                                           StepCase{"fps60_for_3s", 1.0 / 60, 180, 150},
                                           // A 5 s stall is clamped to 1/3 s of game time: 16 steps.
                                           StepCase{"stalled", 5.0, 1, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, GameTimeFollowsTheScaleAndIsClampedPerFrame) {
    Time::SetTimeScale(0.5f);
    Frames(60);
    // 60 frames of 1/60 s at half scale: half a second of game time, one second unscaled.
    EXPECT_NEAR(Time::time(), 0.5, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    Time::SetTimeScale(1.0f);
    Engine::Tick(10.0);
    // Only the scaled delta is clamped; the unscaled one reports the full 10 s.
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 10.0, 1e-6);
    Time::SetTimeScale(0);
    // Taken after the long tick, so only steps made at scale zero would count.
    int64_t steps = Engine::physicsStepCount();
    Frames(30);
    EXPECT_EQ(Engine::physicsStepCount(), steps);
}

TEST_F(FrameTest, PhasesRunInOrder) {
    std::vector<std::string> order;
    class Phases : public Behaviour {
    public:
        std::vector<std::string>* order = nullptr;
        bool begun = false;
        void FixedUpdate() override {
            order->push_back("fixed");
            EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
        }
        void Update() override {
            order->push_back("update");
            if (begun) return;
            begun = true;
            // The list goes in as a parameter, not a capture: the lambda object is gone after this
            // statement, while parameters are copied into the coroutine and survive the wait.
            StartRoutine([](std::vector<std::string>* o) -> Routine {
                co_await NextFrame();
                o->push_back("routine");
            }(order));
            Tweens::DelayedCall(0.0f, [o = order] { o->push_back("tween"); });
            MainThreadQueue::Post([o = order] { o->push_back("queue"); });
        }
        void LateUpdate() override { order->push_back("late"); }
    };
    Engine::AddPhysicsStepHook([&](float) { order.push_back("hook"); });
    auto* p = Node::Create("p")->AddBehaviour<Phases>();
    p->order = &order;
    // One 0.02 s tick holds exactly one physics step, so each frame lists "fixed" and "hook" once.
    Engine::Tick(0.02);
    Engine::Tick(0.02);
    // The zero-length delayed call completes in the tween phase of the frame it was made in.
    std::vector<std::string> expected = {"fixed", "hook", "update", "tween", "late", "queue",
                                         "fixed", "hook", "update", "routine", "late"};
    EXPECT_EQ(order, expected);
}

TEST_F(FrameTest, HooksRunByOrderAndMayRemoveThemselves) {
    std::vector<int> seen;
    int selfId = 0;
    Engine::AddPhysicsStepHook([&](float) { seen.push_back(2); }, 5);
    // The id is known only once the call returns, so the hook captures selfId by reference and
    // reads it when it runs.
    selfId = Engine::AddPhysicsStepHook([&](float) {
        seen.push_back(1);
        Engine::RemovePhysicsStepHook(selfId);
    });
    // Two steps: the first gives 1, 2 although 2 was registered first, the second only 2.
    Engine::Tick(0.04);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
}

// A hook that removes another skips it in the same step; one it adds runs from
// the next step; a hook keeps its own state from step to step.
TEST_F(FrameTest, HooksChangedDuringAStepTakeEffectAsThatStepAllows) {
    std::vector<std::string> seen;
    int laterId = 0;
    bool added = false;
    // The counter lives inside the closure; running a fresh copy each step would give "first 1"
    // twice.
    Engine::AddPhysicsStepHook([&, steps = 0](float) mutable {
        seen.push_back("first " + std::to_string(++steps));
        if (!added) {
            added = true;
            Engine::RemovePhysicsStepHook(laterId);
            Engine::AddPhysicsStepHook([&](float) { seen.push_back("added"); }, 9);
        }
    });
    laterId = Engine::AddPhysicsStepHook([&](float) { seen.push_back("removed"); }, 5);
    Engine::Tick(0.04);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "first 2", "added"}));
}

}  // namespace
}  // namespace plexo::engine::test
