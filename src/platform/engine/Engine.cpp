/*
 * Drives the game frame and holds the state behind the static Engine, Time and Application calls.
 * Engine::Tick advances the clocks, then runs starts, the physics steps that are due, updates,
 * routines, tweens, late updates and finally destroys, queued work and scene changes. Physics uses
 * a fixed step fed by an accumulator of game time, and while a step runs Time::time and
 * Time::deltaTime answer with fixed values. The state sits in function-local statics that the
 * registered resets restore. Only the copied frame counter is atomic; the rest has no locking.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Internal.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"

namespace plexo::engine {

void FrameCountAnyThreadReset();

namespace {
struct Hook {
    int id;
    int order;
    Engine::PhysicsStepHook fn;
    // Lets a step skip a hook that has left the main list but is still in the running copy.
    bool removed = false;
};
struct EngineState {
    // Shared so a step can hold the hooks it runs while one removes itself or adds another.
    std::vector<std::shared_ptr<Hook>> hooks;
    std::vector<std::shared_ptr<Hook>> running;  // reused every step: no allocation once grown
    // Reset leaves this alone, so an id from before a reset cannot remove a newer hook.
    int nextHookId = 1;
    // Game time not yet used up by physics steps.
    double accumulator = 0;
    int64_t steps = 0;
};
EngineState& E() {
    static EngineState e;
    return e;
}

ResetRegistry::Registration g_worldReset("engine.world", [] { Engine::Reset(); }, ResetRegistry::kWorld);
ResetRegistry::Registration g_timeReset(
    "engine.time",
    [] {
        // Replaces the whole state, time scale and target frame rate included. The atomic counter
        // is a separate copy and has to be cleared with it.
        TimeMut() = TimeState{};
        FrameCountAnyThreadReset();
    },
    ResetRegistry::kEngineLate);
}  // namespace

namespace {
std::atomic<int64_t> g_frameAnyThread{0};
}
// Relaxed order is enough for the number itself, but seeing a new count says nothing about other
// data written in that frame.
int64_t FrameCountAnyThread() { return g_frameAnyThread.load(std::memory_order_relaxed); }
void FrameCountAnyThreadReset() { g_frameAnyThread.store(0, std::memory_order_relaxed); }

TimeState& TimeMut() {
    static TimeState t;
    return t;
}

void Engine::Tick(double realDelta) {
    World& w = World::Get();
    // A nested Tick would advance time and run the phases again in the middle of the current pass.
    if (w.inFrame) {
        Log::Error("Engine::Tick called from inside a frame; ignored");
        return;
    }
    // Written as a negation so that NaN, like a negative delta, becomes 0.
    if (!(realDelta >= 0)) realDelta = 0;
    w.inFrame = true;
    TimeState& t = TimeMut();
    // 1. time and input
    t.frameCount++;
    g_frameAnyThread.store(t.frameCount, std::memory_order_relaxed);
    t.unscaledDeltaTime = realDelta;
    t.unscaledTime += realDelta;
    // The cap applies after scaling and bounds how many physics steps one long frame can cause.
    // Unscaled time above is not capped.
    t.deltaTime = std::min(realDelta * static_cast<double>(t.timeScale), static_cast<double>(Time::kMaximumDeltaTime));
    t.time += t.deltaTime;
    Clock::Advance(realDelta);
    Input::Snapshot();
    // 2. starts
    w.RunStarts();
    // 3. physics steps due
    auto& e = E();
    e.accumulator += t.deltaTime;
    const double step = 0.02;  // exactly, so 50 steps make one game second
    // The small tolerance lets a step run when rounding leaves the sum just short of 0.02. Adding
    // 0.05 to an empty accumulator runs two steps and keeps 0.01 for later frames.
    while (e.accumulator + 1e-9 >= step) {
        e.accumulator -= step;
        t.fixedTime += step;
        // While this is set, Time::time and Time::deltaTime return the fixed step's values.
        t.inFixedStep = true;
        w.ForEachStarted(detail::kFixedUpdatePhase, &Behaviour::FixedUpdate, "FixedUpdate");
        // Hooks may remove themselves (or others) while running; one added runs from the next step.
        e.running.assign(e.hooks.begin(), e.hooks.end());
        for (auto& h : e.running)
            if (!h->removed && h->fn) h->fn(Time::kFixedDeltaTime);
        // Releases hooks removed during the step but keeps the vector's capacity.
        e.running.clear();
        t.inFixedStep = false;
        e.steps++;
    }
    // The tolerance can leave a tiny negative remainder after the last step.
    if (e.accumulator < 0) e.accumulator = 0;
    // 4. update
    w.RunStarts();
    // Starts ran again just above so that behaviours added during the physics steps can be started
    // before this pass.
    w.ForEachStarted(detail::kUpdatePhase, &Behaviour::Update, "Update");
    // 5. routines
    Routines::ResumeDue();
    // 6. tweens
    Tweens::Advance(static_cast<float>(t.deltaTime), static_cast<float>(t.unscaledDeltaTime));
    // 7. late update
    w.ForEachStarted(detail::kLateUpdatePhase, &Behaviour::LateUpdate, "LateUpdate");
    // 8. late work
    w.ProcessDestroys();
    // Queued work and scene changes may each ask for more destroys, so destroys are processed
    // after both.
    MainThreadQueue::RunPending();
    w.ProcessDestroys();
    SceneManager::ProcessPending();
    w.ProcessDestroys();
    w.inFrame = false;
    w.Compact();
}

bool Engine::InFrame() { return World::Get().inFrame; }

// Drops the part of a step already saved up, so the next one comes after a full 0.02 of game time.
void Engine::RealignPhysicsSteps() { E().accumulator = 0; }

int Engine::AddPhysicsStepHook(PhysicsStepHook hook, int order) {
    auto& e = E();
    int id = e.nextHookId++;
    auto h = std::make_shared<Hook>(Hook{id, order, std::move(hook)});
    // upper_bound places a new hook after those of equal order: adding order 0 to hooks 0 and 10
    // puts it between them, so ties run in the order added.
    auto pos = std::upper_bound(e.hooks.begin(), e.hooks.end(), order,
                                [](int o, const std::shared_ptr<Hook>& x) { return o < x->order; });
    e.hooks.insert(pos, std::move(h));
    return id;
}

void Engine::RemovePhysicsStepHook(int id) {
    std::erase_if(E().hooks, [id](const std::shared_ptr<Hook>& h) {
        if (h->id != id) return false;
        // Erasing alone would not stop the hook in the current step, which walks its own copy of
        // the list. An unknown id changes nothing.
        h->removed = true;
        return true;
    });
}

int64_t Engine::physicsStepCount() { return E().steps; }

void Engine::Reset() {
    // The world first: OnDestroy may still start tweens or routines, and those go too.
    World::Get().Reset();
    Routines::Reset();
    Tweens::Reset();
    SceneManager::Reset();
    // Marked before clearing, so a reset made from inside a step also stops the hooks still to
    // run.
    for (auto& h : E().hooks) h->removed = true;
    E().hooks.clear();
    E().accumulator = 0;
    E().steps = 0;
}

// ---------------------------------------------------------------- Time

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return TimeMut().inFixedStep ? TimeMut().fixedTime : TimeMut().time; }
float Time::deltaTime() {
    return TimeMut().inFixedStep ? kFixedDeltaTime : static_cast<float>(TimeMut().deltaTime);
}
float Time::fixedTime() { return static_cast<float>(TimeMut().fixedTime); }
float Time::unscaledTime() { return static_cast<float>(TimeMut().unscaledTime); }
double Time::unscaledTimeAsDouble() { return TimeMut().unscaledTime; }
float Time::unscaledDeltaTime() { return static_cast<float>(TimeMut().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(TimeMut().unscaledTime); }
int64_t Time::frameCount() { return TimeMut().frameCount; }
bool Time::inFixedTimeStep() { return TimeMut().inFixedStep; }
float Time::timeScale() { return TimeMut().timeScale; }
// Negative values and NaN become 0, which stops game time while unscaled time goes on.
void Time::SetTimeScale(float scale) { TimeMut().timeScale = scale > 0 ? scale : 0.0f; }
int Time::targetFrameRate() { return TimeMut().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { TimeMut().targetFrameRate = fps; }

// ---------------------------------------------------------------- Application

namespace {
struct AppState {
    bool paused = false;
    bool focused = true;
    bool quit = false;
    std::string dataPath;
};
AppState& A() {
    static AppState a;
    return a;
}
// The data path is not part of this reset and stays as set.
ResetRegistry::Registration g_appReset(
    "engine.application",
    [] {
        A().paused = false;
        A().focused = true;
        A().quit = false;
    },
    ResetRegistry::kEngineLate);
}  // namespace

void Application::SetPaused(bool paused) {
    // Stored before the broadcast, so a callback that asks isPaused gets the new value. Callbacks
    // run even when the value has not changed.
    A().paused = paused;
    World::Get().Broadcast([paused](Behaviour* b) { b->OnApplicationPause(paused); });
}
void Application::SetFocus(bool focused) {
    A().focused = focused;
    World::Get().Broadcast([focused](Behaviour* b) { b->OnApplicationFocus(focused); });
}
bool Application::isPaused() { return A().paused; }
bool Application::isFocused() { return A().focused; }
const std::string& Application::persistentDataPath() { return A().dataPath; }
void Application::SetPersistentDataPath(std::string path) { A().dataPath = std::move(path); }
const std::string& Application::platform() {
    static const std::string p = "desktop";
    return p;
}
// Only raises a flag to be read through quitRequested; a frame in progress still runs to its end.
void Application::Quit() { A().quit = true; }
bool Application::quitRequested() { return A().quit; }

}  // namespace plexo::engine
