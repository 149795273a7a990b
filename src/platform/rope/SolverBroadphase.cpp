// Broadphase: how far particles reach this step, the uniform grid, candidate
// particle pairs and particle-collider pairs, waking by moving colliders.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rope/Solver.h"
#include "platform/rope/SolverDetail.h"

namespace plexo::rope {

using namespace detail;

namespace {
// How far an awake particle may wander (and its reach grow) before the wide
// pair list is made again, units.
constexpr float kWideSkin = 0.08f;
}  // namespace

void Solver::ComputeMargins(float dt) {
    // How far a particle may get this step: what its velocity carries it, and
    // for a rope that is pulled, as far as its held particles are taken (the
    // rest of the rope can be whipped along as fast). Generous on purpose: a
    // pair missed here cannot collide until the next step.
    const float g = def_.gravity.Length();
    const int n = shapeStride_ - 1;
    ropeReach_.assign(ropes_.size(), 0.0f);
    for (const KinematicParticle& k : kinematic_) {
        const std::size_t i = Idx(k.slot);
        if (!awake_[i]) continue;
        const LocalShape& e = targetShapes_[Idx(k.target) * static_cast<std::size_t>(shapeStride_) + Idx(n)];
        float& reach = ropeReach_[Idx(k.slot / kSlots)];
        reach = std::max(reach, Distance(Place(e, k.offset), pos_[i]));
    }
    // (Sleeping particles keep the contact margin, set when they fell asleep.)
    for (int r : awakeRopes_)
        for (int s = r * kSlots; s < (r + 1) * kSlots; ++s) {
            const std::size_t i = Idx(s);
            if (!active_[i]) continue;
            margin_[i] = kReachFactor * std::max(vel_[i].Length() * dt + g * dt * dt, ropeReach_[Idx(r)]) +
                         def_.contactMargin;
        }
}

bool Solver::HoldsTarget(int rope, TargetId t) const {
    for (const auto& at : ropes_[Idx(rope)]->attachments_)
        if (at.target == t) return true;
    return false;
}

bool Solver::TiedInside(int rope, std::size_t c) {
    // A rope held at a point inside a pin or a post (its end sits in the pin)
    // passes through that collider: otherwise the collider would shove the
    // rope's first free particles out and keep the rope stretched there.
    // Planes never count: a rope end below the board must not let the rope
    // fall through it.
    const ColliderSlot& cs = colliders_[c];
    if (cs.def.type == ShapeType::Plane) return false;
    std::uint8_t& known = tiedInside_[Idx(rope) * colliders_.size() + c];
    if (known == 0) {
        known = 1;
        const LocalShape& sh = shapes_[c * static_cast<std::size_t>(shapeStride_)];
        const auto [b, e] = ropeKinematicRange_[Idx(rope)];
        for (int k = b; k < e; ++k)
            if (QueryShape(cs.def, sh, pos_[Idx(kinematic_[Idx(k)].slot)]).distance < 0.0f) {
                known = 2;
                break;
            }
    }
    return known == 2;
}

bool Solver::PairAllowed(int i, int j) const {
    if (!FiltersCollide(filter_[Idx(i)], filter_[Idx(j)])) return false;
    if (i / kSlots == j / kSlots) {
        const int di = chainIndex_[Idx(i)] - chainIndex_[Idx(j)];
        if (std::abs(di) <= def_.selfCollisionSkip) return false;
        if (std::fabs(chainArc_[Idx(i)] - chainArc_[Idx(j)]) <= radius_[Idx(i)] + radius_[Idx(j)]) return false;
    }
    return true;
}

void Solver::PrepareGrid(float dt) {
    ComputeMargins(dt);
    const bool staticValid = StaticCacheValid();
    if (!staticValid) {
        staticList_.clear();
        staticRadius_ = 0.0f;
        staticLo_ = {1e30f, 1e30f, 1e30f};
        staticHi_ = {-1e30f, -1e30f, -1e30f};
        for (std::size_t r = 0; r < ropes_.size(); ++r) {
            if (!ropes_[r]->asleep_) continue;
            for (int s = static_cast<int>(r) * kSlots; s < static_cast<int>(r + 1) * kSlots; ++s) {
                const std::size_t i = Idx(s);
                if (!active_[i]) continue;
                staticList_.push_back(s);
                staticRadius_ = std::max(staticRadius_, radius_[i]);
                const Vec3 p = pos_[i];
                staticLo_ = {std::min(staticLo_.x, p.x), std::min(staticLo_.y, p.y), std::min(staticLo_.z, p.z)};
                staticHi_ = {std::max(staticHi_.x, p.x), std::max(staticHi_.y, p.y), std::max(staticHi_.z, p.z)};
            }
        }
    }
    float rmax = staticRadius_;
    for (int r : awakeRopes_)
        for (int s = r * kSlots; s < (r + 1) * kSlots; ++s)
            if (active_[Idx(s)]) rmax = std::max(rmax, radius_[Idx(s)]);
    // Particles that move farther than the grid reaches in one step are tested
    // apart; there are few (the dragged rope). The cell is sized for the bulk
    // of the particles, not for those few (a dragged rope would otherwise widen
    // every cell): the smallest of a few reaches that leaves at most an eighth
    // of them out. (Sleeping particles reach only the contact margin, within
    // every choice.)
    const float lo = std::max(2.0f * def_.contactMargin, 0.5f * rmax), hi = std::max(2.0f * rmax, 1e-3f);
    const float choices[3] = {lo, std::clamp(rmax, lo, hi), hi};
    int beyond[3] = {0, 0, 0};
    for (int r : awakeRopes_)
        for (int s = r * kSlots; s < (r + 1) * kSlots; ++s) {
            if (!active_[Idx(s)]) continue;
            const float m = margin_[Idx(s)];
            for (int c = 0; c < 3; ++c) beyond[c] += m > choices[c] ? 1 : 0;
        }
    const int allowed = std::max(32, static_cast<int>(activeList_.size()) / 8);
    gridReach_ = beyond[0] <= allowed ? choices[0] : beyond[1] <= allowed ? choices[1] : choices[2];
    gridRadiusMax_ = rmax;
    fastList_.clear();
    slowList_.clear();
    // Both grids span every particle but the fast ones, so their cell counts
    // stay steady while ropes wake and fall asleep.
    Vec3 lo3 = staticLo_, hi3 = staticHi_;
    for (int r : awakeRopes_)
        for (int s = r * kSlots; s < (r + 1) * kSlots; ++s) {
            const std::size_t i = Idx(s);
            if (!active_[i]) continue;
            const bool fast = margin_[i] > gridReach_;
            fast_[i] = fast ? 1 : 0;
            if (fast) {
                fastList_.push_back(s);
                continue;
            }
            slowList_.push_back(s);
            const Vec3 p = pos_[i];
            lo3 = {std::min(lo3.x, p.x), std::min(lo3.y, p.y), std::min(lo3.z, p.z)};
            hi3 = {std::max(hi3.x, p.x), std::max(hi3.y, p.y), std::max(hi3.z, p.z)};
        }
    if (lo3.x > hi3.x) lo3 = hi3 = Vec3{};
    gridLo_ = lo3;
    gridHi_ = hi3;
    gridBuilt_ = false;
    wideInUse_ = false;
    if (!staticValid) RefreshStaticCache();
}

void Solver::BuildSlowGrid() {
    if (gridBuilt_) return;
    gridBuilt_ = true;
    grid_.Build(slowList_, pos_.data(), radius_.data(), margin_.data(), chainIndex_.data(), kSlots,
                std::max(2.0f * (gridRadiusMax_ + gridReach_), 1e-3f), kMaxCells, gridLo_, gridHi_);
    stats_.gridCells = grid_.Cells();
}

bool Solver::StaticCacheValid() const {
    bool valid = !staticStale_ && staticRopes_.size() == ropes_.size() && staticColliders_.size() == colliders_.size();
    for (std::size_t r = 0; valid && r < ropes_.size(); ++r) valid = staticRopes_[r] == (ropes_[r]->asleep_ ? 1 : 0);
    for (std::size_t c = 0; valid && c < colliders_.size(); ++c) {
        const ColliderSlot& cs = colliders_[c];
        valid = staticColliders_[c] == ((cs.used && cs.def.enabled && !cs.moved) ? 1 : 0);
    }
    return valid;
}

void Solver::RefreshStaticCache() {
    staticRopes_.resize(ropes_.size());
    for (std::size_t r = 0; r < ropes_.size(); ++r) staticRopes_[r] = ropes_[r]->asleep_ ? 1 : 0;
    staticColliders_.resize(colliders_.size());
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        const ColliderSlot& cs = colliders_[c];
        staticColliders_[c] = (cs.used && cs.def.enabled && !cs.moved) ? 1 : 0;
    }
    staticStale_ = false;
    float rmax = 0.0f, reach = 0.0f;
    for (int s : staticList_) {
        rmax = std::max(rmax, radius_[Idx(s)]);
        reach = std::max(reach, radius_[Idx(s)] + margin_[Idx(s)]);
    }
    staticReach_ = reach;
    staticGrid_.Build(staticList_, pos_.data(), radius_.data(), margin_.data(), chainIndex_.data(), kSlots,
                      std::max(2.0f * reach, 1e-3f), kMaxCells, gridLo_, gridHi_);
    staticPairs_.clear();
    staticGrid_.ForEachNearPair(def_.selfCollisionSkip, [&](int i, int j) { PushPair(staticPairs_, i, j); });
    SortPairs(staticPairs_);
    // Sleeping particles against the colliders that stand still.
    scratch_.clear();
    tiedInside_.assign(ropes_.size() * colliders_.size(), 0);
    const int n = shapeStride_ - 1;
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        if (!staticColliders_[c]) continue;
        const ColliderSlot& cs = colliders_[c];
        const LocalShape& e = shapes_[c * static_cast<std::size_t>(shapeStride_) + Idx(n)];
        if (cs.def.type == ShapeType::Plane) {
            for (int s : staticList_) ConsiderCollider(s, c, e.p, e.p, scratch_);
            continue;
        }
        const Vec3 x = ShapeExtent(cs.def, e.q);
        const Vec3 blo = e.p - x, bhi = e.p + x;
        const Vec3 widen{reach, reach, reach};
        staticGrid_.ForEachInBox(blo - widen, bhi + widen,
                                 [&](int k) { ConsiderCollider(staticGrid_.Item(k), c, blo, bhi, scratch_); });
    }
    SortColliderCandidates(scratch_, staticColliderPairs_);
}

void Solver::PushPair(std::vector<PairCandidate>& out, int i, int j) {
    if (i > j) std::swap(i, j);
    if (!PairAllowed(i, j)) return;
    const float f = 0.5f * (ropeFriction_[Idx(i / kSlots)] + ropeFriction_[Idx(j / kSlots)]);
    out.push_back({i, j, radius_[Idx(i)] + radius_[Idx(j)], f, 1e30f, Vec3{}});
}

void Solver::SortPairs(std::vector<PairCandidate>& pairs) {
    // Fixed order for the solve and the reports: by (a, b). A counting sort by
    // a (slots are few), then each a's handful of pairs by b; the grids find
    // the pairs in cell order, which a comparison sort paid for every step.
    const std::size_t slots = Idx(SlotCount());
    std::fill(scratchCount_.begin(), scratchCount_.begin() + static_cast<std::ptrdiff_t>(slots + 1), 0);
    for (const PairCandidate& p : pairs) ++scratchCount_[Idx(p.a) + 1];
    for (std::size_t s = 0; s < slots; ++s) scratchCount_[s + 1] += scratchCount_[s];
    sortedPairs_.resize(pairs.size());
    for (const PairCandidate& p : pairs) sortedPairs_[Idx(scratchCount_[Idx(p.a)]++)] = p;
    // scratchCount_[a] is now the end of a's run; runs are short.
    std::size_t begin = 0;
    for (std::size_t s = 0; s < slots && begin < sortedPairs_.size(); ++s) {
        const std::size_t end = Idx(scratchCount_[s]);
        for (std::size_t i = begin + 1; i < end; ++i) {
            const PairCandidate p = sortedPairs_[i];
            std::size_t j = i;
            for (; j > begin && sortedPairs_[j - 1].b > p.b; --j) sortedPairs_[j] = sortedPairs_[j - 1];
            sortedPairs_[j] = p;
        }
        begin = end;
    }
    std::copy(sortedPairs_.begin(), sortedPairs_.end(), pairs.begin());
}

bool Solver::Near(int i, int j) const {
    const std::size_t a = Idx(i), b = Idx(j);
    const float reach = radius_[a] + radius_[b] + margin_[a] + margin_[b];
    return (pos_[a] - pos_[b]).SqrLength() < reach * reach;
}

void Solver::FindPairs(std::vector<PairCandidate>& out, bool allPairs) {
    out.clear();
    if (allPairs) {
        for (std::size_t x = 0; x < activeList_.size(); ++x)
            for (std::size_t y = x + 1; y < activeList_.size(); ++y)
                if (Near(activeList_[x], activeList_[y])) PushPair(out, activeList_[x], activeList_[y]);
        SortPairs(out);
        return;
    }
    std::vector<PairCandidate>& found = stepPairs_;
    found.clear();
    auto push = [&](int i, int j) { PushPair(found, i, j); };
    // A wide list keeps the filters and the rope layout it was made with: a
    // change seen while the grid is walked must not let a later step use it.
    if (contactsStale_) wideValid_ = false;
    // Awake particles within the grid's reach, among themselves: the pairs the
    // grid would find (the same test, the same sums), out of the wide list.
    // While the particles move so fast that a wide list would not last a few
    // steps, the grid is walked every step instead.
    float farthest = 0.0f;
    for (int i : slowList_) farthest = std::max(farthest, margin_[Idx(i)]);
    const float travel = (farthest - def_.contactMargin) / kReachFactor;  // about a step's move
    if (4.0f * travel > 0.9f * kWideSkin) {
        BuildSlowGrid();
        grid_.ForEachNearPair(def_.selfCollisionSkip, push);
    } else {
        if (!WidePairsHold()) RebuildWidePairs();
        wideInUse_ = true;
        for (const PairCandidate& p : widePairs_) {
            const std::size_t a = Idx(p.a), b = Idx(p.b);
            const Vec3 d = pos_[a] - pos_[b];
            const float reach = (radius_[a] + margin_[a]) + (radius_[b] + margin_[b]);
            if (d.SqrLength() < reach * reach) found.push_back(p);
        }
    }
    // ... and against the sleeping ones (which reach at most staticReach_).
    for (int i : slowList_) {
        const std::size_t a = Idx(i);
        const Vec3 p = pos_[a];
        const float rk = radius_[a] + margin_[a];
        const float r = rk + staticReach_;
        staticGrid_.ForEachInBox(p - Vec3{r, r, r}, p + Vec3{r, r, r}, [&](int k) {
            const Vec3 d = p - staticGrid_.Pos(k);
            const float reach = rk + staticGrid_.Reach(k);
            if (d.SqrLength() < reach * reach) push(i, staticGrid_.Item(k));
        });
    }
    // Fast particles: against each other and against what both grids hold
    // within their reach.
    for (std::size_t x = 0; x < fastList_.size(); ++x)
        for (std::size_t y = x + 1; y < fastList_.size(); ++y)
            if (Near(fastList_[x], fastList_[y])) push(fastList_[x], fastList_[y]);
    if (!fastList_.empty()) BuildSlowGrid();
    for (int i : fastList_) {
        const std::size_t a = Idx(i);
        const Vec3 p = pos_[a];
        const float rk = radius_[a] + margin_[a];
        if (!std::isfinite(p.x + p.y + p.z + rk)) continue;
        const float r = rk + gridRadiusMax_ + gridReach_;
        grid_.ForEachInBox(p - Vec3{r, r, r}, p + Vec3{r, r, r}, [&](int k) {
            if (Near(i, grid_.Item(k))) push(i, grid_.Item(k));
        });
        const float rs = rk + staticReach_;
        staticGrid_.ForEachInBox(p - Vec3{rs, rs, rs}, p + Vec3{rs, rs, rs}, [&](int k) {
            if (Near(i, staticGrid_.Item(k))) push(i, staticGrid_.Item(k));
        });
    }
    SortPairs(found);
    out.resize(found.size() + staticPairs_.size());
    std::merge(found.begin(), found.end(), staticPairs_.begin(), staticPairs_.end(), out.begin(),
               [](const PairCandidate& u, const PairCandidate& v) { return u.a != v.a ? u.a < v.a : u.b < v.b; });
}


bool Solver::WidePairsHold() const {
    if (!wideValid_ || wideList_ != slowList_) return false;
    // A true pair now was within both reaches + 4 kWideSkin where the list was made
    // while nothing moved more than kWideSkin nor reached more than kWideSkin farther
    // (a tenth kept back for rounding).
    const float move2 = (0.9f * kWideSkin) * (0.9f * kWideSkin);
    for (std::size_t k = 0; k < slowList_.size(); ++k) {
        const std::size_t i = Idx(slowList_[k]);
        if ((pos_[i] - widePos_[k]).SqrLength() > move2) return false;
        if (radius_[i] + margin_[i] > wideReach_[k] + 0.9f * kWideSkin) return false;
    }
    return true;
}

void Solver::RebuildWidePairs() {
    wideValid_ = true;
    ++wideBuild_;
    wideList_ = slowList_;
    widePos_.resize(slowList_.size());
    wideReach_.resize(slowList_.size());
    if (wideMargin_.size() < margin_.size()) wideMargin_.resize(margin_.size(), 0.0f);
    for (std::size_t k = 0; k < slowList_.size(); ++k) {
        const std::size_t i = Idx(slowList_[k]);
        widePos_[k] = pos_[i];
        wideReach_[k] = radius_[i] + margin_[i];
        wideMargin_[i] = margin_[i] + 2.0f * kWideSkin;
    }
    wideGrid_.Build(slowList_, pos_.data(), radius_.data(), wideMargin_.data(), chainIndex_.data(), kSlots,
                    std::max(2.0f * (gridRadiusMax_ + gridReach_ + 2.0f * kWideSkin), 1e-3f), kMaxCells, gridLo_, gridHi_);
    widePairs_.clear();
    wideGrid_.ForEachNearPair(def_.selfCollisionSkip, [&](int i, int j) { PushPair(widePairs_, i, j); });
}

void Solver::ConsiderCollider(int s, std::size_t c, Vec3 lo, Vec3 hi, std::vector<std::int32_t>& out) {
    const std::size_t i = Idx(s);
    const ColliderSlot& cs = colliders_[c];
    if (cs.def.type == ShapeType::Plane) {
        const int n = shapeStride_ - 1;
        const LocalShape& b = shapes_[c * static_cast<std::size_t>(shapeStride_)];
        const LocalShape& e = shapes_[c * static_cast<std::size_t>(shapeStride_) + Idx(n)];
        const float d = std::min(b.ay.Dot(pos_[i] - b.p), e.ay.Dot(pos_[i] - e.p));
        if (d < radius_[i] + margin_[i] && FiltersCollide(filter_[i], cs.def.filter)) {
            out.push_back(s);
            out.push_back(static_cast<std::int32_t>(c));
        }
        return;
    }
    const float reach = radius_[i] + margin_[i];
    const Vec3 p = pos_[i];
    if (p.x + reach < lo.x || p.x - reach > hi.x || p.y + reach < lo.y || p.y - reach > hi.y || p.z + reach < lo.z ||
        p.z - reach > hi.z)
        return;
    if (!FiltersCollide(filter_[i], cs.def.filter)) return;
    if (cs.def.ownTarget != kNone && HoldsTarget(s / kSlots, cs.def.ownTarget)) return;
    if (TiedInside(s / kSlots, c)) return;
    out.push_back(s);
    out.push_back(static_cast<std::int32_t>(c));
}

void Solver::SortColliderCandidates(std::vector<std::int32_t>& flat, std::vector<ColliderCandidate>& out) {
    // Counting sort by particle; colliders stay in id order within a particle.
    const std::size_t slots = Idx(SlotCount());
    std::fill(scratchCount_.begin(), scratchCount_.begin() + static_cast<std::ptrdiff_t>(slots + 1), 0);
    for (std::size_t k = 0; k < flat.size(); k += 2) ++scratchCount_[Idx(flat[k]) + 1];
    for (std::size_t s = 0; s < slots; ++s) scratchCount_[s + 1] += scratchCount_[s];
    out.resize(flat.size() / 2);
    for (std::size_t k = 0; k < flat.size(); k += 2) {
        const ColliderSlot& cs = colliders_[Idx(flat[k + 1])];
        out[Idx(scratchCount_[Idx(flat[k])]++)] = {flat[k], flat[k + 1], 1e30f, Vec3{}, cs.def.friction, cs.def.type,
                                                   cs.moved};
    }
}

void Solver::FindColliderCandidates() {
    scratch_.clear();  // (particle, collider) pairs, flattened
    const int n = shapeStride_ - 1;
    float mmax = 0.0f;
    for (int s : slowList_) mmax = std::max(mmax, margin_[Idx(s)]);
    // Grid cells a box reaches, widened by the farthest a grid particle can reach.
    const float r = gridRadiusMax_ + mmax;
    tiedInside_.assign(ropes_.size() * colliders_.size(), 0);
    // While the wide pair list holds, the awake particles near each box were
    // listed with it: none has moved or reaches farther than the list allows,
    // so a particle that may touch the box now is among them.
    const bool wide = wideInUse_;
    const bool wideFresh = wide && wideCollidersFor_ != wideBuild_;
    if (wideFresh) {
        wideCollidersFor_ = wideBuild_;
        wideColliderStart_.assign(colliders_.size() + 1, 0);
        wideColliderSlots_.clear();
        wideColliderLo_.resize(colliders_.size());
        wideColliderHi_.resize(colliders_.size());
        wideColliderKept_.assign(colliders_.size(), 0);
    }
    float wideReachMax = 0.0f;
    if (wideFresh)
        for (int k = 0; k < static_cast<int>(wideList_.size()); ++k)
            wideReachMax = std::max(wideReachMax, radius_[Idx(wideList_[Idx(k)])] + wideMargin_[Idx(wideList_[Idx(k)])]);
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        const ColliderSlot& cs = colliders_[c];
        if (wideFresh) wideColliderStart_[c + 1] = wideColliderStart_[c];
        if (!cs.used || !cs.def.enabled) continue;
        // What sleeps against a collider that stands still is in the cache.
        const bool sweepStatic = cs.moved;
        if (cs.def.type == ShapeType::Plane) {
            // ConsiderCollider's plane test, with the plane's shapes read once.
            const LocalShape& b = shapes_[c * static_cast<std::size_t>(shapeStride_)];
            const LocalShape& e = shapes_[c * static_cast<std::size_t>(shapeStride_) + Idx(n)];
            for (int s : slowList_) {
                const std::size_t i = Idx(s);
                const float d = std::min(b.ay.Dot(pos_[i] - b.p), e.ay.Dot(pos_[i] - e.p));
                if (d < radius_[i] + margin_[i] && FiltersCollide(filter_[i], cs.def.filter)) {
                    scratch_.push_back(s);
                    scratch_.push_back(static_cast<std::int32_t>(c));
                }
            }
            for (int s : fastList_) ConsiderCollider(s, c, {}, {}, scratch_);
            if (sweepStatic)
                for (int s : staticList_) ConsiderCollider(s, c, {}, {}, scratch_);
            continue;
        }
        const LocalShape& b = shapes_[c * static_cast<std::size_t>(shapeStride_)];
        const LocalShape& e = shapes_[c * static_cast<std::size_t>(shapeStride_) + Idx(n)];
        const Vec3 xb = ShapeExtent(cs.def, b.q), xe = ShapeExtent(cs.def, e.q);
        const Vec3 lo{std::min(b.p.x - xb.x, e.p.x - xe.x), std::min(b.p.y - xb.y, e.p.y - xe.y),
                      std::min(b.p.z - xb.z, e.p.z - xe.z)};
        const Vec3 hi{std::max(b.p.x + xb.x, e.p.x + xe.x), std::max(b.p.y + xb.y, e.p.y + xe.y),
                      std::max(b.p.z + xb.z, e.p.z + xe.z)};
        if (!(std::isfinite(lo.x + lo.y + lo.z) && std::isfinite(hi.x + hi.y + hi.z))) continue;
        if (wideFresh) {
            // Listed from where the particles were when the wide list was made,
            // each with its widened reach (radius + margin + 2 kWideSkin).
            wideColliderLo_[c] = lo;
            wideColliderHi_[c] = hi;
            wideColliderKept_[c] = 1;
            const float w = wideReachMax;
            wideGrid_.ForEachInBox(lo - Vec3{w, w, w}, hi + Vec3{w, w, w}, [&](int k) {
                const Vec3 p = wideGrid_.Pos(k);
                const float reach = wideGrid_.Reach(k);
                if (p.x + reach < lo.x || p.x - reach > hi.x || p.y + reach < lo.y || p.y - reach > hi.y ||
                    p.z + reach < lo.z || p.z - reach > hi.z)
                    return;
                wideColliderSlots_.push_back(wideGrid_.Item(k));
            });
            wideColliderStart_[c + 1] = static_cast<std::int32_t>(wideColliderSlots_.size());
        }
        const bool kept = wide && c < wideColliderKept_.size() && wideColliderKept_[c] &&
                          std::memcmp(&wideColliderLo_[c], &lo, sizeof lo) == 0 &&
                          std::memcmp(&wideColliderHi_[c], &hi, sizeof hi) == 0;
        if (kept) {
            for (std::int32_t k = wideColliderStart_[c]; k < wideColliderStart_[c + 1]; ++k)
                ConsiderCollider(wideColliderSlots_[Idx(k)], c, lo, hi, scratch_);
        } else {
            if (c < wideColliderKept_.size()) wideColliderKept_[c] = 0;  // moved: not again with this list
            BuildSlowGrid();
            grid_.ForEachInBox(lo - Vec3{r, r, r}, hi + Vec3{r, r, r},
                               [&](int k) { ConsiderCollider(grid_.Item(k), c, lo, hi, scratch_); });
        }
        for (int s : fastList_) ConsiderCollider(s, c, lo, hi, scratch_);
        if (sweepStatic) {
            const float rs = staticReach_;
            staticGrid_.ForEachInBox(lo - Vec3{rs, rs, rs}, hi + Vec3{rs, rs, rs},
                                     [&](int k) { ConsiderCollider(staticGrid_.Item(k), c, lo, hi, scratch_); });
        }
    }
    SortColliderCandidates(scratch_, stepColliderPairs_);
    colliderPairs_.resize(stepColliderPairs_.size() + staticColliderPairs_.size());
    std::merge(stepColliderPairs_.begin(), stepColliderPairs_.end(), staticColliderPairs_.begin(),
               staticColliderPairs_.end(), colliderPairs_.begin(), [](const ColliderCandidate& u, const ColliderCandidate& v) {
                   return u.particle != v.particle ? u.particle < v.particle : u.collider < v.collider;
               });
}

void Solver::BuildBroadphase(float dt) {
    PrepareGrid(dt);
    FindPairs(pairs_, false);
    FindColliderCandidates();
    stats_.candidatePairs = static_cast<int>(pairs_.size());
    stats_.colliderCandidates = static_cast<int>(colliderPairs_.size());
}

void Solver::PropagateWake() {
    // A sleeping rope wakes when a moving collider may touch it this step. (A
    // rope that is touched by a restless rope wakes after the step, FinishStep;
    // until then it stands still like the board.)
    bool woke = false;
    for (const ColliderCandidate& c : colliderPairs_) {
        Rope& r = *ropes_[Idx(c.particle / kSlots)];
        if (r.asleep_ && colliders_[Idx(c.collider)].moved) {
            r.asleep_ = false;
            r.calmSteps_ = 0;
            woke = true;
        }
    }
    if (!woke) return;
    RefreshAwakeSets(/*rebuildActiveList=*/false);
}

void Solver::CandidatePairs(bool allPairs, std::vector<std::pair<int, int>>& out) {
    const float dt = 0.02f;
    RebuildConstraintsIfDirty();
    PrepareMotion(std::max(def_.substeps, 1));
    UpdateSleepFlags();
    if (allPairs) {
        ComputeMargins(dt);
        FindPairs(inspectPairs_, true);
    } else {
        // What a step does: margins, fast particles, grid, pairs.
        PrepareGrid(dt);
        FindPairs(inspectPairs_, false);
    }
    out.clear();
    for (const PairCandidate& p : inspectPairs_) out.emplace_back(p.a, p.b);
}

}  // namespace plexo::rope
