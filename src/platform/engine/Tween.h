#pragma once
// Tweens: a value driven from its value at the tween's start (after any delay)
// to an end value over a duration, with easing (out-quad unless told) and a
// completion callback that runs exactly once. Advanced every frame after
// routines, with game time unless SetUpdate(true) asks for unscaled time.
// A tween tied to a target (a node or behaviour) dies silently with it.
//
//     Tweens::Move(pin, slotPos, 0.3f).SetEase(Ease::Linear).OnComplete([=] { ... });
#include <functional>
#include <memory>

#include "platform/engine/Math.h"

namespace plexo::engine {

class Node;
class Object;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, OutBack };
float Evaluate(Ease ease, float t);  // t in [0, 1]

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenState;
}

// A handle; copies name the same tween. A default handle names nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : s_(std::move(state)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Unscaled (real) time instead of game time.
    Tween& SetUpdate(bool unscaledTime);
    // Replaces the completion callback. It runs once, after the last value is applied.
    Tween& OnComplete(std::function<void()> callback);
    // Per-frame callback after the value is applied.
    Tween& OnUpdate(std::function<void()> callback);
    // loops: total number of plays, -1 = forever. OnComplete runs after the last one.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Ties the tween's life to an object besides its own target.
    Tween& SetTarget(const Object* target);

    // complete = true: jump to the end value and run OnComplete; false: stop where it is, no callback.
    void Kill(bool complete = false);
    bool IsActive() const;    // not yet finished or killed
    bool IsComplete() const;  // reached its end (not killed)
    float Elapsed() const;    // seconds played, delay excluded
    float Duration() const;

private:
    std::shared_ptr<detail::TweenState> s_;
};

class Tweens {
public:
    // World position.
    static Tween Move(Node* node, Vec3 end, float duration);
    static Tween LocalMove(Node* node, Vec3 end, float duration);
    // World rotation to Euler angles, each axis the shortest way round (350 -> 10 goes through 0).
    static Tween Rotate(Node* node, Vec3 endEuler, float duration);
    static Tween LocalRotate(Node* node, Vec3 endEuler, float duration);
    static Tween Scale(Node* node, Vec3 end, float duration);
    static Tween Scale(Node* node, float end, float duration) { return Scale(node, Vec3{end, end, end}, duration); }
    // Jumps to a world position: `count` arcs of `height` above the straight path.
    static Tween Jump(Node* node, Vec3 end, float height, int count, float duration);
    static Tween LocalJump(Node* node, Vec3 end, float height, int count, float duration);
    // An alpha (or any float) through a getter and a setter; target ties its life.
    static Tween Fade(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      const Object* target = nullptr);
    // An image fill amount (0..1).
    static Tween Fill(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      const Object* target = nullptr);
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                    const Object* target = nullptr);
    static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
                    const Object* target = nullptr);
    // Calls back after `seconds` (a tween with no value).
    static Tween DelayedCall(float seconds, std::function<void()> callback, const Object* target = nullptr);

    // Kills every tween whose target is `target` (a node's tweens are those made for it). Returns how many.
    static int Kill(const Object* target, bool complete = false);
    static void KillAll(bool complete = false);
    static int ActiveCount();

    // Called by the engine every frame with the frame's game and unscaled deltas.
    static void Advance(float deltaTime, float unscaledDeltaTime);
    static void Reset();
};

}  // namespace plexo::engine
