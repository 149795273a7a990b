/*
 * Keeps one list of tweens and advances the live ones on each Tick. The move, rotate, scale and
 * jump calls read the object's start value at once, build a closure over it and pass it to
 * Tweens::To, which appends an entry; the object itself is not touched before the next Tick. A
 * finished or killed entry is first marked dead, then erased by Compact when no Tick is walking
 * the list. The closures hold the raw object pointer, so KillAll has to run before the object is
 * destroyed.
 */
#include "game/Tween.h"

#include <algorithm>
#include <vector>

#include "game/GameObject.h"

namespace plexo {
namespace {

struct Entry {
    TweenId id;
    GameObject* target;
    float duration;
    float elapsed;
    Ease ease;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    bool alive;
};

std::vector<Entry>& All() {
    static std::vector<Entry> all;
    return all;
}
TweenId lastId = 0;
int ticking = 0;

void Compact() {
    // Erasing shifts later entries down, which would break the index loop in Tick, so it waits for
    // the end of the pass.
    if (ticking) return;
    std::erase_if(All(), [](const Entry& e) { return !e.alive; });
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // The halves meet at 0.5; at t = 0.75 the second gives -1 + 2.5 * 0.75 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    }
    return t;
}

TweenId Tweens::To(GameObject* target, float duration, Ease ease, std::function<void(float)> apply,
                   std::function<void()> onComplete) {
    TweenId id = ++lastId;
    All().push_back({id, target, duration, 0.0f, ease, std::move(apply), std::move(onComplete), true});
    return id;
}

TweenId Tweens::LocalMove(GameObject* t, engine::Vec3 to, float duration, std::function<void()> onComplete, Ease ease) {
    engine::Vec3 from = t->localPosition;
    return To(t, duration, ease, [t, from, to](float k) { t->localPosition = engine::Lerp(from, to, k); },
              std::move(onComplete));
}

TweenId Tweens::LocalRotate(GameObject* t, engine::Vec3 toEuler, float duration, std::function<void()> onComplete,
                            Ease ease) {
    engine::Vec3 fromE = t->localEulerAngles();
    // Shortest path per angle, as the original tweening did for rotations.
    engine::Vec3 delta{engine::DeltaAngle(fromE.x, toEuler.x), engine::DeltaAngle(fromE.y, toEuler.y),
                       engine::DeltaAngle(fromE.z, toEuler.z)};
    return To(
        t, duration, ease,
        [t, fromE, delta, toEuler](float k) {
            // From 350 to 10 the delta is 20 and the sweep heads for 370, so the last step stores
            // 10 itself.
            t->localEulerAngles(k >= 1.0f ? toEuler : fromE + delta * k);
        },
        std::move(onComplete));
}

TweenId Tweens::Scale(GameObject* t, engine::Vec3 to, float duration, std::function<void()> onComplete, Ease ease) {
    engine::Vec3 from = t->localScale;
    return To(t, duration, ease, [t, from, to](float k) { t->localScale = engine::Lerp(from, to, k); },
              std::move(onComplete));
}

TweenId Tweens::LocalJump(GameObject* t, engine::Vec3 to, float height, float duration,
                          std::function<void()> onComplete, Ease ease) {
    engine::Vec3 from = t->localPosition;
    // The ground track follows the ease; the lift is a parabola over raw time.
    return To(
        t, duration, Ease::Linear,
        [t, from, to, height, ease](float k) {
            float e = Evaluate(ease, k);
            engine::Vec3 p = engine::Lerp(from, to, e);
            // Zero at both ends and exactly height at k = 0.5; with height 2, k = 0.25 lifts by
            // 1.5.
            p.y += height * 4.0f * k * (1.0f - k);
            t->localPosition = k >= 1.0f ? to : p;
        },
        std::move(onComplete));
}

// The object stays where the tween left it, and onComplete does not run.
void Tweens::Kill(TweenId id) {
    for (auto& e : All())
        if (e.id == id) e.alive = false;
    Compact();
}

void Tweens::KillAll(GameObject* target) {
    for (auto& e : All())
        if (e.target == target) e.alive = false;
    Compact();
}

bool Tweens::IsRunning(TweenId id) {
    return std::any_of(All().begin(), All().end(), [id](const Entry& e) { return e.alive && e.id == id; });
}

void Tweens::Tick(float dt) {
    ++ticking;
    // Fixed before the loop, so entries appended by callbacks wait for the next Tick.
    const std::size_t n = All().size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!All()[i].alive) continue;
        All()[i].elapsed += dt;
        Entry& e = All()[i];
        // A zero or negative duration finishes on its first Tick.
        float k = e.duration > 0.0f ? e.elapsed / e.duration : 1.0f;
        bool done = k >= 1.0f - 1e-6f;
        auto apply = e.apply;  // copies: callbacks may add tweens
        if (apply) apply(done ? 1.0f : Evaluate(e.ease, k));
        // apply may have killed this tween or made the list reallocate, hence the fresh lookup.
        if (done && All()[i].alive) {
            All()[i].alive = false;
            auto cb = std::move(All()[i].onComplete);
            if (cb) cb();
        }
    }
    --ticking;
    Compact();
}

std::size_t Tweens::Count() {
    return static_cast<std::size_t>(std::count_if(All().begin(), All().end(), [](const Entry& e) { return e.alive; }));
}

void Tweens::Reset() {
    All().clear();
}

}  // namespace plexo
