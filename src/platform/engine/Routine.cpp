#include "platform/engine/Routine.h"

#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Internal.h"
#include "platform/engine/Log.h"

namespace plexo::engine {

namespace detail {
// A started routine. The task owns its outermost frame: whoever drops the task
// (the cleanup after a stop, a reset, or the scheduler going away at exit)
// frees the frame with it, and with it every child frame it is awaiting.
struct RoutineTask {
    RoutineTask() = default;
    RoutineTask(const RoutineTask&) = delete;
    RoutineTask& operator=(const RoutineTask&) = delete;
    ~RoutineTask() {
        if (root) std::exchange(root, {}).destroy();
    }

    uint64_t id = 0;
    Routine::Handle root;
    std::coroutine_handle<> resumeAt;
    const Behaviour* owner = nullptr;
    std::weak_ptr<const void> ownerToken;
    bool hasOwner = false;
    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    bool done = false;
    bool stopRequested = false;
};
}  // namespace detail

using detail::RoutineTask;
using detail::WaitKind;

namespace {
struct Scheduler {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    RoutineTask* current = nullptr;
    int busy = 0;  // > 0 while a routine runs or the resume loop is walking the list
    uint64_t nextId = 1;
    bool closing = false;  // the process is exiting: start nothing new
};
// Never destroyed itself, so stopping a routine from a destructor stays safe
// however late it runs; the frames still waiting at exit are freed by
// ExitTeardown below.
Scheduler& S() {
    static Scheduler* s = new Scheduler;
    return *s;
}
void DestroyAll();

// At exit a routine may still be waiting (a scene kept to the end of the run);
// dropping the list then would lose its frame. Made when the first routine
// starts, so it runs before the engine state that existed by then (world,
// tweens, log) is torn down, and the frames' destructors can still use it.
struct ExitTeardown {
    ~ExitTeardown() {
        S().closing = true;
        DestroyAll();
    }
};

void Cleanup() {
    auto& s = S();
    if (s.busy > 0) return;
    // Destroying a frame may run destructors that stop or start routines; loop until stable.
    for (;;) {
        std::vector<std::unique_ptr<RoutineTask>> dead;
        for (auto& t : s.tasks)
            if (t->done || t->stopRequested) dead.push_back(std::move(t));
        if (dead.empty()) break;
        std::erase(s.tasks, nullptr);
        ++s.busy;
        dead.clear();  // each task frees its frame
        --s.busy;
    }
}

// Stops and frees every routine. Destroying a frame may run destructors that
// start another routine; those go too, round after round, so no frame is left.
void DestroyAll() {
    auto& s = S();
    s.busy = 0;
    s.current = nullptr;
    for (int round = 0; round < 64 && !s.tasks.empty(); ++round) {
        for (auto& t : s.tasks)
            if (t) t->stopRequested = true;
        Cleanup();
        std::erase(s.tasks, nullptr);
    }
    // Still more after that many rounds: a destructor that restarts itself. Free
    // the frames without running anything further.
    ++s.busy;
    std::vector<std::unique_ptr<RoutineTask>> rest;
    rest.swap(s.tasks);
    rest.clear();
    s.tasks.clear();
    --s.busy;
}

void RunTask(RoutineTask* t) {
    auto& s = S();
    RoutineTask* prev = s.current;
    s.current = t;
    ++s.busy;
    std::coroutine_handle<> h = t->resumeAt ? t->resumeAt : std::coroutine_handle<>(t->root);
    t->resumeAt = {};
    t->kind = WaitKind::None;
    h.resume();
    --s.busy;
    s.current = prev;
    if (t->root.done()) {
        t->done = true;
        if (auto ex = t->root.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in routine: ") + e.what());
            } catch (...) {
                Log::Error("Exception in routine");
            }
        }
    } else if (t->kind == WaitKind::None && !t->stopRequested) {
        // Suspended on something that is not ours: treat it as a one-frame wait.
        t->kind = WaitKind::Frame;
        t->frame = TimeMut().frameCount;
    }
}

RoutineHandle StartTask(Routine routine, const Behaviour* owner) {
    if (!routine.valid()) return {};
    auto& s = S();
    if (s.closing) return {};  // the frame goes with `routine`, never run
    static ExitTeardown teardown;
    auto task = std::make_unique<RoutineTask>();
    task->id = s.nextId++;
    task->root = routine.Release();
    task->root.promise().task = task.get();
    if (owner) {
        task->owner = owner;
        task->ownerToken = owner->LifeToken();
        task->hasOwner = true;
    }
    RoutineTask* raw = task.get();
    s.tasks.push_back(std::move(task));
    RunTask(raw);
    RoutineHandle h{raw->id};
    Cleanup();
    return h;
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.task) p.task->done = true;
    return std::noop_coroutine();
}

void detail::SuspendCurrent(std::coroutine_handle<> at, WaitKind kind, double seconds, std::function<bool()> predicate) {
    RoutineTask* t = S().current;
    if (!t) {
        Log::Error("A routine waited outside the routine scheduler; it will not resume");
        return;
    }
    const TimeState& ts = TimeMut();
    t->resumeAt = at;
    t->kind = kind;
    t->frame = ts.frameCount;
    t->predicate = std::move(predicate);
    if (kind == WaitKind::GameTime) t->until = ts.time + seconds;
    if (kind == WaitKind::RealTime) t->until = ts.unscaledTime + seconds;
}

RoutineHandle Routines::Start(Routine routine, Behaviour* owner) {
    if (owner && (!owner->node() || !owner->node()->activeInHierarchy() || owner->isDestroying())) {
        Log::Warning(std::string("Routine couldn't be started because the object of ") + TypeName(typeid(*owner)) +
                     " is inactive");
        return {};
    }
    return StartTask(std::move(routine), owner);
}

RoutineHandle Routines::StartDetached(Routine routine) { return StartTask(std::move(routine), nullptr); }

void Routines::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& t : S().tasks)
        if (t && t->id == handle.id) t->stopRequested = true;
    Cleanup();
}

void Routines::StopAll(const Behaviour* owner) {
    if (!owner) return;
    for (auto& t : S().tasks)
        if (t && t->hasOwner && t->owner == owner) t->stopRequested = true;
    Cleanup();
}

bool Routines::IsRunning(RoutineHandle handle) {
    for (auto& t : S().tasks)
        if (t && t->id == handle.id) return !t->done && !t->stopRequested;
    return false;
}

size_t Routines::RunningCount() {
    size_t n = 0;
    for (auto& t : S().tasks)
        if (t && !t->done && !t->stopRequested) ++n;
    return n;
}

void Routines::ResumeDue() {
    auto& s = S();
    const TimeState& ts = TimeMut();
    ++s.busy;
    const size_t n = s.tasks.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask* t = s.tasks[i].get();
        if (!t || t->done || t->stopRequested) continue;
        // An owner on its way out (destroy asked for this frame) no longer runs its routines.
        if (t->hasOwner && (t->ownerToken.expired() || t->owner->isDestroying())) {
            t->stopRequested = true;
            continue;
        }
        if (ts.frameCount <= t->frame) continue;  // never twice in the frame it waited in
        bool ready = false;
        switch (t->kind) {
            case WaitKind::None:
            case WaitKind::Frame: ready = true; break;
            case WaitKind::GameTime: ready = ts.time + 1e-9 >= t->until; break;
            case WaitKind::RealTime: ready = ts.unscaledTime + 1e-9 >= t->until; break;
            case WaitKind::Predicate:
                try {
                    ready = !t->predicate || t->predicate();
                } catch (...) {
                    Log::Error("Exception in a routine's wait condition; the routine stops");
                    t->stopRequested = true;
                }
                break;
        }
        if (ready && !t->stopRequested) RunTask(t);
    }
    --s.busy;
    Cleanup();
}

void Routines::Reset() { DestroyAll(); }

}  // namespace plexo::engine
