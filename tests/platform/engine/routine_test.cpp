/*
 * Checks how coroutine routines are started, resumed, nested, stopped and freed by the engine.
 * Each test starts routines through a Host behaviour or detached, ticks whole frames, then reads
 * counters and logs that the routine and the test share through shared_ptr. Nearly every routine
 * body also holds a FrameProbe, so its live count tells how many frames exist; the fixture expects
 * that count to be zero after tear-down. The last part does the same for process exit, where death
 * tests read ExitProbe's messages from a child process.
 */
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"

namespace plexo::engine::test {
namespace {

class Host : public Behaviour {};

// Counts live coroutine frames: each routine below holds one in its frame.
struct FrameProbe {
    static inline int live = 0;
    FrameProbe() { ++live; }
    // Copies are counted too because the destructor runs for them as well; otherwise one copy
    // would push the count below zero and hide a leaked frame.
    FrameProbe(const FrameProbe&) { ++live; }
    ~FrameProbe() { --live; }
};

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FrameProbe::live = 0;
        host = Node::Create("host")->AddBehaviour<Host>();
    }
    void TearDown() override {
        // The base tear-down has to come first: tests may end with routines still waiting, and the
        // count is only expected to be zero after it.
        EngineTest::TearDown();
        EXPECT_EQ(FrameProbe::live, 0) << "a coroutine frame leaked";
    }
    Host* host = nullptr;
};

// Waits on one clock and records the time on that same clock. The parameters are copied into the
// coroutine frame, so the shared_ptr keeps the result alive for both sides however long the wait
// lasts.
Routine WaitThenMark(float seconds, std::shared_ptr<double> at, bool real) {
    FrameProbe probe;
    if (real)
        co_await WaitReal(seconds);
    else
        co_await Wait(seconds);
    *at = real ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
}

TEST_F(RoutineTest, GameTimeWaitResumesOnTheFirstFrameAtOrAfterItsTime) {
    auto at = std::make_shared<double>(-1);
    host->StartRoutine(WaitThenMark(0.5f, at, false));
    int frames = 0;
    // The mark starts at -1, so a negative value means not resumed yet. The bound of 100 keeps a
    // wait that never ends from hanging the test. With steps of 1/60 s, 0.5 s is reached on frame
    // 30; the 1e-9 further down allows for rounding in the summed steps.
    while (*at < 0 && frames < 100) {
        Engine::Tick(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_GE(*at + 1e-9, 0.5);
    EXPECT_LT(*at, 0.5 + 1.0 / 60.0);
}

TEST_F(RoutineTest, GameTimeWaitStretchesWithTheTimeScale) {
    auto at = std::make_shared<double>(-1);
    Time::SetTimeScale(0.5f);
    host->StartRoutine(WaitThenMark(0.5f, at, false));
    // At half speed 59 frames give 59/120 s of game time, just short of 0.5 s; the sixtieth frame
    // reaches it.
    Frames(59);
    EXPECT_LT(*at, 0);
    Frames(1);
    EXPECT_GE(*at, 0);
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTheTimeScale) {
    auto at = std::make_shared<double>(-1);
    // Game time stands still at scale zero, so a routine that resumes after 60 frames can only
    // have followed the unscaled clock.
    Time::SetTimeScale(0.0f);
    host->StartRoutine(WaitThenMark(1.0f, at, true));
    Frames(59);
    EXPECT_LT(*at, 0);
    Frames(1);
    EXPECT_NEAR(*at, 1.0, 1e-6);
    EXPECT_EQ(Time::time(), 0.0f);
}

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWaitAndNeverTwiceInOneFrame) {
    auto steps = std::make_shared<int>(0);
    // The lambda captures nothing and takes its state as a parameter. Captures live in the lambda
    // object, a temporary that is gone after this statement, while parameters are copied into the
    // coroutine frame and survive each suspension.
    host->StartRoutine([](std::shared_ptr<int> s) -> Routine {
        FrameProbe probe;
        ++*s;
        co_await Wait(0);
        ++*s;
        co_await NextFrame();
        ++*s;
    }(steps));
    EXPECT_EQ(*steps, 1);
    // Wait(0) still suspends until the next frame, and the NextFrame after it needs a further one,
    // so the count goes 1, 2, 3 and never jumps by two in one tick.
    Frames(1);
    EXPECT_EQ(*steps, 2);
    Frames(1);
    EXPECT_EQ(*steps, 3);
}

Routine Child(std::shared_ptr<std::vector<int>> log, int id) {
    FrameProbe probe;
    log->push_back(id);
    co_await NextFrame();
    log->push_back(id + 1);
}

TEST_F(RoutineTest, NestedRoutinesContinueTheCallerWhenTheyEnd) {
    auto log = std::make_shared<std::vector<int>>();
    host->StartRoutine([](std::shared_ptr<std::vector<int>> l) -> Routine {
        FrameProbe probe;
        l->push_back(0);
        co_await Child(l, 10);
        l->push_back(1);
        co_await Child(l, 20);
        l->push_back(2);
    }(log));
    EXPECT_EQ(*log, (std::vector<int>{0, 10}));
    Frames(1);
    // One frame carries the whole chain: the first child ends (11), its caller goes on at once (1)
    // and the second child runs up to its own wait (20). Neither entering nor leaving a child
    // costs an extra frame.
    EXPECT_EQ(*log, (std::vector<int>{0, 10, 11, 1, 20}));
    Frames(1);
    EXPECT_EQ(*log, (std::vector<int>{0, 10, 11, 1, 20, 21, 2}));
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilChecksEveryFrame) {
    auto flag = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    host->StartRoutine([](std::shared_ptr<bool> f, std::shared_ptr<bool> d) -> Routine {
        FrameProbe probe;
        // Named first: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
        std::function<bool()> ready = [f] { return *f; };
        co_await WaitUntil(ready);
        *d = true;
    }(flag, done));
    Frames(5);
    EXPECT_FALSE(*done);
    *flag = true;
    Frames(1);
    EXPECT_TRUE(*done);
}

// Never ends by itself, so its frame goes away only when something stops it. It ticks once on
// starting and once a frame: after N frames the count is N + 1.
Routine Forever(std::shared_ptr<int> ticks) {
    FrameProbe probe;
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, StopRoutineAndStopAllEndTheFrames) {
    auto a = std::make_shared<int>(0), b = std::make_shared<int>(0);
    RoutineHandle ha = host->StartRoutine(Forever(a));
    host->StartRoutine(Forever(b));
    Frames(2);
    host->StopRoutine(ha);
    EXPECT_FALSE(Routines::IsRunning(ha));
    Frames(2);
    // The stopped routine has its starting tick plus two frames, 3; the other ran through all four
    // frames, 5. Stopping one handle must leave the owner's other routines alone.
    EXPECT_EQ(*a, 3);
    EXPECT_EQ(*b, 5);
    host->StopAllRoutines();
    Frames(2);
    EXPECT_EQ(*b, 5);
    EXPECT_EQ(FrameProbe::live, 0);
}

TEST_F(RoutineTest, HiddenOrDestroyedOwnersRoutinesStop) {
    auto hidden = std::make_shared<int>(0), destroyed = std::make_shared<int>(0);
    host->StartRoutine(Forever(hidden));
    auto* other = Node::Create("other")->AddBehaviour<Host>();
    other->StartRoutine(Forever(destroyed));
    Frames(1);
    host->node()->SetActive(false);
    Destroy(other->node());
    Frames(3);
    // Both had one tick at the start and one from the single frame before their owner was hidden
    // or destroyed, and the three later frames add nothing.
    EXPECT_EQ(*hidden, 2);
    EXPECT_EQ(*destroyed, 2);
    EXPECT_EQ(FrameProbe::live, 0);
    // Showing the node again does not bring a stopped routine back.
    host->node()->SetActive(true);
    Frames(2);
    EXPECT_EQ(*hidden, 2);
    // And an inactive behaviour cannot start one.
    host->node()->SetActive(false);
    EXPECT_FALSE(host->StartRoutine(Forever(hidden)));
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnNodeOrStopItself) {
    auto after = std::make_shared<int>(0);
    host->StartRoutine([](Host* h, std::shared_ptr<int> a) -> Routine {
        FrameProbe probe;
        co_await NextFrame();
        // The increment below still runs, since the routine is not cut off in the middle of a
        // step; it just never comes back from the next wait. That is why the count ends at 1.
        h->StopAllRoutines();  // takes effect once this step of the routine returns
        ++*a;
        co_await NextFrame();
        ++*a;
    }(host, after));
    Frames(3);
    EXPECT_EQ(*after, 1);
    auto* self = Node::Create("self")->AddBehaviour<Host>();
    self->StartRoutine([](Host* h, std::shared_ptr<int> a) -> Routine {
        FrameProbe probe;
        co_await NextFrame();
        // The same rule with the routine's own node: the step runs on to its next wait, and the
        // last increment is never reached.
        Destroy(h->node());
        co_await NextFrame();
        ++*a;
    }(self, after));
    Frames(3);
    EXPECT_EQ(*after, 1);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
    auto n = std::make_shared<int>(0);
    host->StartRoutine([]() -> Routine {
        FrameProbe probe;
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }());
    host->StartRoutine(Forever(n));
    Frames(3);
    EXPECT_TRUE(LogHas("routine failed"));
    // One tick at the start plus three frames gives 4, so the routine that threw in the first
    // frame cost its neighbour nothing.
    EXPECT_EQ(*n, 4);
    EXPECT_EQ(Routines::RunningCount(), 1u);
}

TEST_F(RoutineTest, ResetDestroysSuspendedFrames) {
    auto n = std::make_shared<int>(0);
    host->StartRoutine([](std::shared_ptr<int> c) -> Routine {
        FrameProbe probe;
        auto log = std::make_shared<std::vector<int>>();
        co_await Child(log, 1);
        co_await Wait(100);
        ++*c;
    }(n));
    Routines::StartDetached(Forever(n));
    // No frame has passed, so the outer routine is still suspended inside Child and has not
    // reached Wait(100). The reset has to free a nested pair as well as a plain frame.
    EXPECT_EQ(FrameProbe::live, 3);  // outer, child, detached
    ResetRegistry::ResetAll();
    EXPECT_EQ(FrameProbe::live, 0);
}

// Cleaning up after a level may start a routine from a destructor (a frame's
// local going out of scope); the reset must free that new frame as well.
struct StartsAnotherOnDestroy {
    std::shared_ptr<int> n;
    ~StartsAnotherOnDestroy() {
        Routines::StartDetached([](std::shared_ptr<int> c) -> Routine {
            FrameProbe probe;
            co_await Wait(100);
            ++*c;
        }(n));
    }
};

TEST_F(RoutineTest, ResetAlsoFreesRoutinesStartedWhileFramesAreDestroyed) {
    auto n = std::make_shared<int>(0);
    Routines::StartDetached([](std::shared_ptr<int> c) -> Routine {
        FrameProbe probe;
        // Locals are destroyed in reverse order, so the new routine is started while this frame is
        // still being torn down and its probe still counts.
        StartsAnotherOnDestroy starter{c};
        co_await Wait(100);
        ++*c;
    }(n));
    EXPECT_EQ(FrameProbe::live, 1);
    ResetRegistry::ResetAll();
    EXPECT_EQ(FrameProbe::live, 0) << "the routine started during the reset outlived it";
    EXPECT_EQ(Routines::RunningCount(), 0u);
    EXPECT_EQ(*n, 0);
}

// The process may end while routines still wait (the level-record fuzzer keeps
// its scene to the end of the run). Their frames must be freed then, not
// dropped with the scheduler's list; the child process reports each freed frame.
struct ExitProbe {
    static inline int live = 0;
    ExitProbe() { ++live; }
    ~ExitProbe() {
        --live;
        // Written to stderr because that is the stream EXPECT_EXIT matches its pattern against.
        std::fprintf(stderr, "frames left %d\n", live);
    }
};

Routine WaitsForever() {
    ExitProbe probe;
    co_await Wait(1000);
}

// Starting a routine from a frame's destructor while the process exits must
// not run it: the engine's other state may already be going.
struct StartsOnExit {
    ~StartsOnExit() {
        Routines::StartDetached([]() -> Routine {
            // Exit code 3 fails the death test if this body ever runs. The co_return behind it is
            // never reached, but it is what makes the lambda a coroutine.
            std::_Exit(3);
            co_return;
        }());
    }
};

TEST_F(RoutineTest, WaitingFramesAreFreedWhenTheProcessExits) {
    // The threadsafe style starts the test program afresh for the child instead of continuing from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Three probes are alive at exit: the host's routine, the child it awaits and the detached
    // one. The pattern appears only once the last of them is destroyed.
    EXPECT_EXIT(
        {
            host->StartRoutine([]() -> Routine {
                ExitProbe probe;
                co_await WaitsForever();  // a child frame, freed with its caller
            }());
            Routines::StartDetached(WaitsForever());
            Frames(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "frames left 0");
    EXPECT_EXIT(
        {
            Routines::StartDetached([]() -> Routine {
                ExitProbe probe;
                StartsOnExit starter;
                co_await Wait(1000);
            }());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "frames left 0");
}

}  // namespace
}  // namespace plexo::engine::test
