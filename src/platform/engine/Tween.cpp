/*
 * Drives values over time from a shared list of tween states. A factory puts a state in the list
 * with a begin step that reads the start value and an apply step that writes the eased one; the
 * returned handle shares that state, so its setters still take effect after the tween is listed.
 * Advance moves each state on once a frame, waits out its delay, applies the value and completes
 * it. Finished states stay listed until the end of Advance, where they are swept out together.
 */
#include "platform/engine/Tween.h"

#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"

namespace plexo::engine {

namespace detail {
struct TweenState {
    const Object* target = nullptr;
    // The token tells whether the target still exists without touching the raw pointer, which may
    // dangle.
    std::weak_ptr<const void> targetToken;
    // Needed because an unset token also reads as expired; without the flag a tween with no target
    // would count as gone.
    bool hasTarget = false;
    const Object* extra = nullptr;
    std::weak_ptr<const void> extraToken;
    bool hasExtra = false;

    float duration = 0;
    float delay = 0;
    // Delay time used up so far, kept apart from elapsed so that elapsed counts playing time only.
    float delayed = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    int loops = 1;
    LoopType loopType = LoopType::Restart;

    bool started = false;
    bool finished = false;  // completed or killed
    bool completed = false;

    std::function<void()> begin;
    std::function<void(float eased, float raw)> apply;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // The token is tested before the pointer is followed, so a freed target is not read. Losing
    // either the target or the extra object ends the tween.
    bool TargetGone() const {
        // A target whose destroy was asked for is as good as gone.
        return (hasTarget && (targetToken.expired() || target->isDestroying())) ||
               (hasExtra && (extraToken.expired() || extra->isDestroying()));
    }
    // Runs on the first step after the delay, or from a completing Kill, so the start value is the
    // one held at that moment and not at creation.
    void Begin() {
        if (started) return;
        started = true;
        if (begin) begin();
    }
    // The flags are set and the callback moved out before it runs, so a callback that throws or
    // kills its own tween isn't run a second time.
    void Complete() {
        finished = true;
        completed = true;
        auto cb = std::move(onComplete);
        onComplete = nullptr;
        if (cb) cb();
    }
};
}  // namespace detail

using detail::TweenState;

namespace {
std::vector<std::shared_ptr<TweenState>>& List() {
    static std::vector<std::shared_ptr<TweenState>> l;
    return l;
}

// An exception from one tween's callback is logged here and does not stop the other tweens of the
// frame.
template <class F>
void Guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in tween ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in tween ") + what);
    }
}

Tween Make(const Object* target, float duration, std::function<void()> begin,
           std::function<void(float, float)> apply) {
    auto s = std::make_shared<TweenState>();
    if (target) {
        s->target = target;
        s->targetToken = target->LifeToken();
        s->hasTarget = true;
    }
    // A zero or negative duration becomes 0, which finishes a tween with finite loops on its first
    // step after the delay.
    s->duration = duration > 0 ? duration : 0;
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    List().push_back(s);
    return Tween(s);
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        // Goes past the end and comes back: t = 0.5 gives about 1.088, while t = 0 and t = 1 still
        // give 0 and 1.
        case Ease::OutBack: {
            const float s = 1.70158f;
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
    }
    return t;
}

// ---------------------------------------------------------------- handle

Tween& Tween::SetEase(Ease ease) {
    if (s_) s_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (s_) s_->delay = seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (s_) s_->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    // Ignored on a finished tween, which would hold the callback without ever running it.
    if (s_ && !s_->finished) s_->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (s_) s_->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (s_) {
        // Zero plays count as one; a negative number stays as it is and means no last play.
        s_->loops = loops == 0 ? 1 : loops;
        s_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetTarget(const Object* target) {
    if (s_ && target) {
        s_->extra = target;
        s_->extraToken = target->LifeToken();
        s_->hasExtra = true;
    }
    return *this;
}

// Without completion, or when a target is gone, the tween just stops and drops its callback. With
// completion it first begins if it hasn't yet, so a tween still in its delay reads its start value
// before the final one is applied.
void Tween::Kill(bool complete) {
    if (!s_ || s_->finished) return;
    if (!complete || s_->TargetGone()) {
        s_->finished = true;
        s_->onComplete = nullptr;
        return;
    }
    // A copy of the pointer keeps the state alive even if a callback overwrites the handle this
    // was called on.
    auto s = s_;
    Guarded("kill", [&] {
        s->Begin();
        // An even number of yoyo plays ends back at the start: 2 plays finish at 0, 3 at 1.
        // Endless yoyo tweens are sent to 1.
        bool back = s->loopType == LoopType::Yoyo && s->loops > 0 && s->loops % 2 == 0;
        if (s->apply) s->apply(Evaluate(s->ease, back ? 0.0f : 1.0f), back ? 0.0f : 1.0f);
        s->Complete();
    });
}
bool Tween::IsActive() const { return s_ && !s_->finished; }
bool Tween::IsComplete() const { return s_ && s_->completed; }
float Tween::Elapsed() const { return s_ ? s_->elapsed : 0.0f; }
float Tween::Duration() const { return s_ ? s_->duration : 0.0f; }

// ---------------------------------------------------------------- factories

Tween Tweens::Move(Node* node, Vec3 end, float duration) {
    // The start value lives in shared storage because begin writes it and apply reads it from two
    // separate function objects.
    auto start = std::make_shared<Vec3>();
    return Make(node, duration, [node, start] { *start = node->position(); },
                [node, start, end](float e, float) { node->SetPosition(Lerp(*start, end, e)); });
}

Tween Tweens::LocalMove(Node* node, Vec3 end, float duration) {
    auto start = std::make_shared<Vec3>();
    return Make(node, duration, [node, start] { *start = node->localPosition; },
                [node, start, end](float e, float) { node->localPosition = Lerp(*start, end, e); });
}

namespace {
struct EulerPath {
    Vec3 from, delta;
};
// Stores a signed turn for each axis instead of the end angle: 350 to 10 gives a delta of 20, so
// the path runs from 350 to 370.
EulerPath ShortestEuler(Vec3 from, Vec3 to) {
    return {from, {DeltaAngle(from.x, to.x), DeltaAngle(from.y, to.y), DeltaAngle(from.z, to.z)}};
}
}  // namespace

Tween Tweens::Rotate(Node* node, Vec3 endEuler, float duration) {
    auto path = std::make_shared<EulerPath>();
    return Make(node, duration, [node, path, endEuler] { *path = ShortestEuler(node->eulerAngles(), endEuler); },
                [node, path](float e, float) { node->SetRotation(Quat::Euler(path->from + path->delta * e)); });
}

Tween Tweens::LocalRotate(Node* node, Vec3 endEuler, float duration) {
    auto path = std::make_shared<EulerPath>();
    return Make(
        node, duration, [node, path, endEuler] { *path = ShortestEuler(node->localEulerAngles(), endEuler); },
        [node, path](float e, float) { node->localRotation = Quat::Euler(path->from + path->delta * e); });
}

Tween Tweens::Scale(Node* node, Vec3 end, float duration) {
    auto start = std::make_shared<Vec3>();
    return Make(node, duration, [node, start] { *start = node->localScale; },
                [node, start, end](float e, float) { node->localScale = Lerp(*start, end, e); });
}

namespace {
// Height of a parabola repeated count times over raw progress. With count 2, raw 0.25 gives f =
// 0.5 and the full height, and raw 0.5 gives f = 0, a landing between the arcs.
float ArcOffset(float raw, float height, int count) {
    if (count < 1) count = 1;
    if (raw >= 1.0f) return 0.0f;
    float f = raw * static_cast<float>(count);
    f -= std::floor(f);
    return height * 4.0f * f * (1.0f - f);
}
}  // namespace

Tween Tweens::Jump(Node* node, Vec3 end, float height, int count, float duration) {
    auto start = std::make_shared<Vec3>();
    return Make(node, duration, [node, start] { *start = node->position(); },
                [node, start, end, height, count](float e, float raw) {
                    Vec3 p = Lerp(*start, end, e);
                    // The arc follows raw progress while the path follows the eased one, so the
                    // jumps take equal time whatever the ease.
                    p.y += ArcOffset(raw, height, count);
                    node->SetPosition(p);
                });
}

Tween Tweens::LocalJump(Node* node, Vec3 end, float height, int count, float duration) {
    auto start = std::make_shared<Vec3>();
    return Make(node, duration, [node, start] { *start = node->localPosition; },
                [node, start, end, height, count](float e, float raw) {
                    Vec3 p = Lerp(*start, end, e);
                    p.y += ArcOffset(raw, height, count);
                    node->localPosition = p;
                });
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                 const Object* target) {
    auto start = std::make_shared<float>(0.0f);
    // Without a getter the tween starts from 0.
    return Make(target, duration, [get, start] { *start = get ? get() : 0.0f; },
                [set, start, end](float e, float) {
                    if (set) set(Lerp(*start, end, e));
                });
}

Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
                 const Object* target) {
    auto start = std::make_shared<Vec3>();
    return Make(target, duration, [get, start] { *start = get ? get() : Vec3{}; },
                [set, start, end](float e, float) {
                    if (set) set(Lerp(*start, end, e));
                });
}

Tween Tweens::Fade(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                   const Object* target) {
    return To(std::move(get), std::move(set), end, duration, target);
}

Tween Tweens::Fill(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                   const Object* target) {
    // Only the end is clamped to 0..1; the start is whatever the getter returns.
    return To(std::move(get), std::move(set), Clamp01(end), duration, target).SetEase(Ease::Linear);
}

// The wait is the tween's duration, with nothing to apply. Zero seconds still waits for the next
// Advance, and a Kill with complete set runs the callback early.
Tween Tweens::DelayedCall(float seconds, std::function<void()> callback, const Object* target) {
    Tween t = Make(target, seconds, nullptr, nullptr);
    t.SetEase(Ease::Linear).OnComplete(std::move(callback));
    return t;
}

// ---------------------------------------------------------------- the list

int Tweens::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    auto list = List();  // completions may start new tweens
    for (auto& s : list)
        if (!s->finished && (s->target == target || s->extra == target)) {
            Tween(s).Kill(complete);
            ++n;
        }
    return n;
}

void Tweens::KillAll(bool complete) {
    auto list = List();
    for (auto& s : list) Tween(s).Kill(complete);
}

int Tweens::ActiveCount() {
    int n = 0;
    // Tweens whose target is gone are left out even before Advance has dropped them.
    for (auto& s : List())
        if (!s->finished && !s->TargetGone()) ++n;
    return n;
}

void Tweens::Advance(float deltaTime, float unscaledDeltaTime) {
    auto& list = List();
    // The count is fixed here, so tweens started by callbacks get their first step next frame.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // An own reference, because a callback that starts a tween can make the list reallocate.
        std::shared_ptr<TweenState> s = list[i];
        if (s->finished) continue;
        if (s->TargetGone()) {
            s->finished = true;
            s->onComplete = nullptr;
            continue;
        }
        float d = s->unscaled ? unscaledDeltaTime : deltaTime;
        if (s->delayed < s->delay) {
            s->delayed += d;
            if (s->delayed < s->delay) continue;
            // With a delay of 0.1, 0.09 already waited and a step of 0.02, the tween plays the
            // remaining 0.01 in this same frame.
            d = s->delayed - s->delay;  // what is left of this frame after the delay
        }
        Guarded("update", [&] {
            s->Begin();
            // The begin step may have killed the tween.
            if (s->finished) return;
            s->elapsed += d;
            const float dur = s->duration;
            // The total play time is duration times loops: 3 plays of 0.5 end once elapsed reaches
            // 1.5. The final value is then set exactly, without the overshoot of a long frame.
            bool last = s->loops > 0 && (dur <= 0 || s->elapsed >= dur * static_cast<float>(s->loops));
            float raw;
            if (last) {
                bool back = s->loopType == LoopType::Yoyo && s->loops % 2 == 0;
                raw = back ? 0.0f : 1.0f;
            } else {
                // For 0.6 elapsed of a 0.5 duration, cycles is 1.2 and raw 0.2; a yoyo tween is
                // then on its odd, backward play and uses 0.8.
                float cycles = dur > 0 ? s->elapsed / dur : 0.0f;
                float c = std::floor(cycles);
                raw = cycles - c;
                if (s->loopType == LoopType::Yoyo && static_cast<long>(c) % 2 == 1) raw = 1.0f - raw;
            }
            if (s->apply) s->apply(Evaluate(s->ease, raw), raw);
            if (s->onUpdate) s->onUpdate();
            // Apply or onUpdate may have killed the tween, with or without completion; the test
            // keeps onComplete from running after that.
            if (last && !s->finished) s->Complete();
        });
    }
    std::erase_if(list, [](auto& s) { return s->finished; });
}

void Tweens::Reset() { List().clear(); }

}  // namespace plexo::engine
