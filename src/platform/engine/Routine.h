#pragma once
// Timed routines as C++20 coroutines:
//
//     Routine Blink(Node* n) {
//         for (;;) { n->SetActive(false); co_await Wait(0.5f); n->SetActive(true); co_await NextFrame(); }
//     }
//     behaviour->StartRoutine(Blink(node));
//
// A routine runs at once up to its first wait, then is resumed in the frame's
// routine phase: Wait(s) on the first frame at or after s game seconds,
// WaitReal(s) after s unscaled seconds, NextFrame() on the next frame,
// WaitUntil(pred) on the first later frame where pred() is true. A routine may
// co_await another Routine; it continues when that one ends. A routine belongs
// to a behaviour and stops (its frame destroyed, never resumed again) when the
// behaviour's node is hidden or destroyed, on StopRoutine / StopAllRoutines,
// or on a process-wide reset; frames still waiting when the process exits are
// freed then (and nothing new starts). Routines must take what they use by
// value or through ObjectRef: a routine outlives the call that started it.
//
// Compiler caveat (g++ 12): a temporary with a destructor made inside a co_await
// expression is destroyed twice, e.g. a lambda capturing a shared_ptr, a string
// or a std::function by value. Lambdas capturing only `this`, pointers or
// references are safe; otherwise name the lambda first:
//     auto ready = [state] { return state->done; };   // not: co_await WaitUntil([state] {...})
//     co_await WaitUntil(ready);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace plexo::engine {

namespace detail {
struct RoutineTask;
}

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
        detail::RoutineTask* task = nullptr;   // set on the outermost routine only
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    bool valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // co_await child: runs the child now; resumes the caller when it ends.
    struct Awaiter {
        Handle child;
        ~Awaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{std::exchange(handle_, {})}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Names a started routine, for StopRoutine. 0 = none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, GameTime, RealTime, Frame, Predicate };
// Registers the wait with the routine being run and remembers where to resume.
void SuspendCurrent(std::coroutine_handle<> at, WaitKind kind, double seconds, std::function<bool()> predicate);

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { SuspendCurrent(h, kind, seconds, std::move(predicate)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Game seconds (scaled by Time::timeScale).
inline detail::WaitAwaiter Wait(float seconds) { return {detail::WaitKind::GameTime, seconds, {}}; }
// Unscaled seconds: ignores timeScale.
inline detail::WaitAwaiter WaitReal(float seconds) { return {detail::WaitKind::RealTime, seconds, {}}; }
inline detail::WaitAwaiter NextFrame() { return {detail::WaitKind::Frame, 0, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {detail::WaitKind::Predicate, 0, std::move(predicate)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([p = std::move(predicate)] { return !p(); });
}

class Behaviour;
class Object;

class Routines {
public:
    // Starts a routine owned by `owner` (stops with it). Prefer Behaviour::StartRoutine.
    static RoutineHandle Start(Routine routine, Behaviour* owner);
    // A routine that belongs to nobody: it runs until it ends, is stopped, or the process state is reset.
    static RoutineHandle StartDetached(Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAll(const Behaviour* owner);
    static bool IsRunning(RoutineHandle handle);
    static size_t RunningCount();

    // Called by the engine in the frame's routine phase.
    static void ResumeDue();
    static void Reset();
};

}  // namespace plexo::engine
