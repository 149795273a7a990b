// The constraint passes of one substep, in the order a substep runs them.
#include <algorithm>
#include <cmath>

#include "platform/rope/Solver.h"
#include "platform/rope/SolverDetail.h"

namespace plexo::rope {

using namespace detail;

void Solver::BuildSolveOrder(float h) {
    livePairs_.clear();
    for (std::size_t q = 0; q < pairs_.size(); ++q)
        if (w_[Idx(pairs_[q].a)] + w_[Idx(pairs_[q].b)] > 0.0f) livePairs_.push_back(static_cast<std::int32_t>(q));
    liveColliderPairs_.clear();
    for (std::size_t q = 0; q < colliderPairs_.size(); ++q)
        if (w_[Idx(colliderPairs_[q].particle)] > 0.0f) liveColliderPairs_.push_back(static_cast<std::int32_t>(q));
    // The order holds while the same ropes are awake, no constraint was rebuilt
    // and the substep is the same.
    if (solveOrderValid_ && h == solveOrderH_ && awakeRopes_ == solveOrderRopes_) return;
    solveOrderValid_ = true;
    solveOrderH_ = h;
    solveOrderRopes_ = awakeRopes_;
    // The constraints of this step, ropes interleaved: constraint q of every
    // awake rope, then q + 1. Ropes are independent, so the CPU works on many
    // chains at once instead of waiting on one; the order stays fixed.
    const float invH2 = 1.0f / (h * h);
    stepDistances_.clear();
    stepBends_.clear();
    stepActive_.clear();
    int longest = 0;
    for (int r : awakeRopes_) {
        const auto [b, e] = ropeDistanceRange_[Idx(r)];
        const auto [bb, be] = ropeBendRange_[Idx(r)];
        longest = std::max({longest, e - b, be - bb});
        const int base = r * kSlots;
        for (int k = 0; k < kSlots; ++k)
            if (active_[Idx(base + k)]) stepActive_.push_back(base + k);
    }
    stepFree_.clear();
    stepHeld_.clear();
    for (int slot : stepActive_) (w_[Idx(slot)] > 0.0f ? stepFree_ : stepHeld_).push_back(slot);
    stepKinematic_.clear();
    for (std::size_t q = 0; q < kinematic_.size(); ++q)
        if (awake_[Idx(kinematic_[q].slot)]) stepKinematic_.push_back(static_cast<std::int32_t>(q));
    for (int q = 0; q < longest; ++q) {
        for (int r : awakeRopes_) {
            const auto [b, e] = ropeDistanceRange_[Idx(r)];
            const int n = e - b;
            if (q >= n) continue;
            // From both ends towards the middle: ropes hang from both ends, and
            // neither end should collect the error of a single sweep.
            const int k = (q & 1) ? e - 1 - q / 2 : b + q / 2;
            const DistanceConstraint& c = distances_[Idx(k)];
            const float wa = w_[Idx(c.a)], wb = w_[Idx(c.b)];
            const float denom = wa + wb + c.compliance * invH2;
            if (denom <= 0.0f || wa + wb <= 0.0f) continue;
            const float invRest = c.rest > 0.0f ? 1.0f / c.rest : 0.0f;
            const float kk = def_.relaxation / denom;
            stepDistances_.push_back({c.a, c.b, c.rest, invRest * invRest, kk, 0.5f * kk, wa, wb, k});
        }
    }
    for (int q = 0; q < longest; ++q) {
        for (int r : awakeRopes_) {
            const auto [b, e] = ropeBendRange_[Idx(r)];
            if (q >= e - b) continue;
            const BendConstraint& c = bends_[Idx(b + q)];
            const float wa = w_[Idx(c.a)], wm = w_[Idx(c.m)], wb = w_[Idx(c.b)];
            const float wsum = (4.0f / 9.0f) * wm + (1.0f / 9.0f) * (wa + wb);
            if (wsum <= 0.0f) continue;
            const float g = -1.0f / (wsum + c.compliance * invH2);
            stepBends_.push_back({c.a, c.m, c.b, (2.0f / 3.0f) * wm * g, (1.0f / 3.0f) * wa * g, (1.0f / 3.0f) * wb * g});
        }
    }
}

void Solver::SolveDistances() {
    const float warm = def_.warmStart;
    if (warm > 0.0f) {
        // Start from a share of last substep's corrections, all of them before
        // the sweep: a rope that holds a load (gravity, a pull) needs about the
        // same every substep, and the sweep is left with only the change.
        for (const StepDistance& c : stepDistances_) {
            const std::size_t a = Idx(c.a), b = Idx(c.b);
            float& carried = carried_[Idx(c.index)];
            const float s0 = warm * carried;
            const Vec3 d0 = pos_[b] - pos_[a];
            pos_[a] += d0 * (s0 * c.wa);
            pos_[b] -= d0 * (s0 * c.wb);
            carried = s0;
        }
    }
    for (const StepDistance& c : stepDistances_) {
        const std::size_t a = Idx(c.a), b = Idx(c.b);
        const Vec3 d = pos_[b] - pos_[a];
        const float d2 = d.SqrLength();
        // Near its rest length (nearly always), 1/len comes from one Newton step
        // off 1/rest: no square root, no division, and exact at rest, so the
        // constraint still settles where it should. Far from it, the exact form.
        // With 1/len ≈ (1/rest)(1.5 − q/2), q = len²/rest², the correction
        // k(1 − rest/len) becomes k(q − 1)/2: two products on the way.
        const float q = d2 * c.invRest2;
        float dl;
        if (q > 0.8f && q < 1.25f) {
            dl = c.halfK * (q - 1.0f);
        } else {
            if (d2 < 1e-18f) continue;
            dl = c.k * (1.0f - c.rest / std::sqrt(d2));
        }
        pos_[a] += d * (dl * c.wa);
        pos_[b] -= d * (dl * c.wb);
        if (warm > 0.0f) carried_[Idx(c.index)] += dl;  // only a warm start reads it
    }
}

void Solver::SolveBending() {
    // C = |d| towards a straight line, gradient along d / |d|: the correction is
    // d scaled, no square root needed.
    for (const StepBend& c : stepBends_) {
        const std::size_t ia = Idx(c.a), im = Idx(c.m), ib = Idx(c.b);
        const Vec3 d = pos_[im] - (pos_[ia] + pos_[im] + pos_[ib]) * (1.0f / 3.0f);
        pos_[im] += d * c.km;
        pos_[ia] -= d * c.ka;
        pos_[ib] -= d * c.kb;
    }
}

void Solver::SolveSoftAttachments(int s, float h) {
    const float invH2 = 1.0f / (h * h);
    for (const SoftAttachment& a : soft_) {
        const std::size_t i = Idx(a.slot);
        const float w = w_[i];
        if (w <= 0.0f) continue;
        const LocalShape& t = targetShapes_[Idx(a.target) * static_cast<std::size_t>(shapeStride_) + Idx(s)];
        const Vec3 goal = Place(t, a.offset);
        const Vec3 d = pos_[i] - goal;
        pos_[i] -= d * (w / (w + a.compliance * invH2));
    }
}

template <bool kLast>
void Solver::SolvePairsPass() {
    // Before the last substep only the pairs with something free to move: a
    // pair of two held or sleeping particles cannot change until then.
    const std::size_t count = kLast ? pairs_.size() : livePairs_.size();
    for (std::size_t q = 0; q < count; ++q) {
        PairCandidate& p = pairs_[kLast ? q : Idx(livePairs_[q])];
        const std::size_t a = Idx(p.a), b = Idx(p.b);
        const float wa = w_[a], wb = w_[b];
        const float wsum = wa + wb;
        const Vec3 d = pos_[a] - pos_[b];
        const float d2 = d.SqrLength();
        const float rs = p.rsum;
        if (d2 >= rs * rs) {
            if constexpr (kLast) {
                const float len = std::sqrt(d2);
                p.lastDistance = len - rs;
                p.lastNormal = len > 1e-9f ? d / len : Vec3{0, 1, 0};
            }
            continue;
        }
        const float len = std::sqrt(d2);
        const Vec3 n = len > 1e-9f ? d / len : Vec3{0, 1, 0};
        const float pen = rs - len;  // > 0
        if constexpr (kLast) {
            p.lastDistance = -pen;
            p.lastNormal = n;
        }
        if (wsum <= 0.0f) continue;
        const float k = pen / wsum;
        pos_[a] += n * (k * wa);
        pos_[b] -= n * (k * wb);
        // Coulomb friction on the relative slide of this substep.
        const Vec3 rel = (pos_[a] - prev_[a]) - (pos_[b] - prev_[b]);
        const Vec3 t = rel - n * rel.Dot(n);
        const float tl = t.Length();
        if (tl < 1e-12f) continue;
        const float limit = p.friction * pen;
        const float f = (tl <= limit ? 1.0f : limit / tl) / wsum;
        pos_[a] -= t * (f * wa);
        pos_[b] += t * (f * wb);
    }
}

void Solver::SolvePairs(bool last) {
    if (last) SolvePairsPass<true>();
    else SolvePairsPass<false>();
}

template <bool kLast>
void Solver::SolveCollidersPass(int s) {
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    const std::size_t count = kLast ? colliderPairs_.size() : liveColliderPairs_.size();
    for (std::size_t q = 0; q < count; ++q) {
        ColliderCandidate& cc = colliderPairs_[kLast ? q : Idx(liveColliderPairs_[q])];
        const std::size_t i = Idx(cc.particle);
        const float w = w_[i];
        const LocalShape& now = shapes_[Idx(cc.collider) * stride + Idx(s)];
        ShapeHit hit;
        if (cc.type == ShapeType::Plane) {
            hit = {(pos_[i] - now.p).Dot(now.ay), now.ay};  // the board: most of the list
        } else if (cc.type == ShapeType::Capsule) {
            hit = QueryCapsule(colliders_[Idx(cc.collider)].def, now, pos_[i]);  // pins, columns
        } else {
            hit = QueryShape(colliders_[Idx(cc.collider)].def, now, pos_[i]);
        }
        const float sd = hit.distance - radius_[i];
        if constexpr (kLast) {
            cc.lastDistance = sd;
            cc.lastNormal = hit.normal;
        }
        if (sd >= 0.0f || w <= 0.0f) continue;
        const float pen = -sd;
        pos_[i] += hit.normal * pen;
        // Friction against the collider's own motion at this point.
        Vec3 rel = pos_[i] - prev_[i];
        if (cc.moved) {
            // The point now at pos_[i] was at `was` on the collider a substep ago.
            const LocalShape& before = shapes_[Idx(cc.collider) * stride + Idx(s - 1)];
            const Vec3 d = pos_[i] - now.p;
            const Vec3 was = before.p + before.ax * d.Dot(now.ax) + before.ay * d.Dot(now.ay) + before.az * d.Dot(now.az);
            rel = was - prev_[i];
        }
        const Vec3 t = rel - hit.normal * rel.Dot(hit.normal);
        const float tl2 = t.SqrLength();
        if (tl2 < 1e-24f) continue;
        const float limit = cc.friction * pen;
        if (tl2 <= limit * limit) {
            pos_[i] -= t;  // sticks
        } else {
            pos_[i] -= t * (limit / std::sqrt(tl2));
        }
    }
}

void Solver::SolveColliders(int s, bool last) {
    if (last) SolveCollidersPass<true>(s);
    else SolveCollidersPass<false>(s);
}

void Solver::Substep(int s, float h, bool last) {
    const Vec3 gh = def_.gravity * h;
    const float damp = std::max(0.0f, 1.0f - def_.damping * h);
    const float vmax2 = def_.maxSpeed * def_.maxSpeed;
    const float invH = 1.0f / h;
    // Free particles: velocity from the last substep's outcome (or the step's
    // start), gravity, damping, the speed clamp, then the move. Velocities
    // are stored once, after the last substep.
    auto predict = [&](std::size_t i, Vec3 p, Vec3 v0) {
        Vec3 v = (v0 + gh) * damp;
        prev_[i] = p;
        const float v2 = v.SqrLength();
        if (v2 > vmax2) v *= def_.maxSpeed / std::sqrt(v2);
        pos_[i] = p + v * h;
    };
    if (s == 0) {
        for (int slot : stepFree_) predict(Idx(slot), pos_[Idx(slot)], vel_[Idx(slot)]);
    } else {
        for (int slot : stepFree_) {
            const Vec3 p = pos_[Idx(slot)];
            predict(Idx(slot), p, (p - prev_[Idx(slot)]) * invH);
        }
    }
    for (int slot : stepHeld_) prev_[Idx(slot)] = pos_[Idx(slot)];
    const int stage = s + 1;
    for (int q : stepKinematic_) {
        const KinematicParticle& k = kinematic_[Idx(q)];
        const LocalShape& t = targetShapes_[Idx(k.target) * static_cast<std::size_t>(shapeStride_) + Idx(stage)];
        pos_[Idx(k.slot)] = Place(t, k.offset);
    }
    SolveDistances();
    if (!stepBends_.empty()) SolveBending();
    if (!soft_.empty()) SolveSoftAttachments(stage, h);
    SolvePairs(last);
    SolveColliders(stage, last);
    if (!last) return;
    for (int slot : stepActive_) {
        const std::size_t i = Idx(slot);
        vel_[i] = (pos_[i] - prev_[i]) * invH;
    }
}

}  // namespace plexo::rope
