#pragma once
// Timed routines of the gameplay objects as C++20 coroutines:
//   Routine Flight() { ...; co_await Wait(0.3f); ...; co_await NextFrame(); }
// A routine runs at once up to its first wait, then resumes once per frame
// (after the frame's updates) when its wait is over. A routine stops when its
// owner is hidden or destroyed, or when the owner stops all of its routines.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

namespace plexo {

class GameObject;

class Routine {
public:
    struct promise_type {
        float waitLeft = 0.0f;  // seconds still to wait; < 0 = resume next frame
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    std::coroutine_handle<promise_type> Release() {
        auto h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

struct WaitAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitLeft = seconds;
    }
    void await_resume() const noexcept {}
};
// Resume on the first frame at which `seconds` of game time have passed.
inline WaitAwaiter Wait(float seconds) { return {seconds}; }
// Resume on the next frame.
inline WaitAwaiter NextFrame() { return {-1.0f}; }

using RoutineId = std::uint64_t;

// The routines of the game scene, resumed once per frame.
class Routines {
public:
    // Starts r and runs it up to its first wait. Returns an id for Stop.
    static RoutineId Start(const GameObject* owner, Routine r);
    static void Stop(RoutineId id);
    static void StopAll(const GameObject* owner);
    static bool IsRunning(RoutineId id);
    // Resumes every routine whose wait is over; dt is the frame's game time.
    static void Tick(float dt);
    static std::size_t Count();
    static void Reset();
};

}  // namespace plexo
