#pragma once
// Tweens of the gameplay objects: move, rotate, scale, jump and plain value
// tweens, with easing and completion callbacks. Advanced once per frame after
// the routines. A tween made before the frame's tween pass counts that frame;
// one made by a completion callback starts with the next frame.
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"

namespace plexo {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

using TweenId = std::uint64_t;

class Tweens {
public:
    // A tween of one value from 0 to 1 over duration, eased; apply receives the
    // eased fraction each frame (and 1 at the end), then onComplete runs.
    static TweenId To(GameObject* target, float duration, Ease ease, std::function<void(float)> apply,
                      std::function<void()> onComplete = {});

    static TweenId LocalMove(GameObject* target, engine::Vec3 to, float duration, std::function<void()> onComplete = {},
                             Ease ease = kDefaultEase);
    // Shortest path from the current local rotation to the Euler angles `to`.
    static TweenId LocalRotate(GameObject* target, engine::Vec3 toEuler, float duration,
                               std::function<void()> onComplete = {}, Ease ease = kDefaultEase);
    static TweenId Scale(GameObject* target, engine::Vec3 to, float duration, std::function<void()> onComplete = {},
                         Ease ease = kDefaultEase);
    // One jump of `height` (negative: downwards) while moving to `to`.
    static TweenId LocalJump(GameObject* target, engine::Vec3 to, float height, float duration,
                             std::function<void()> onComplete = {}, Ease ease = kDefaultEase);

    static void Kill(TweenId id);
    static void KillAll(GameObject* target);
    static bool IsRunning(TweenId id);
    static void Tick(float dt);
    static std::size_t Count();
    static void Reset();
};

}  // namespace plexo
