// Broadphase: how far particles reach this step, the uniform grid, candidate
// particle pairs and particle-collider pairs, waking by moving colliders.
#include <algorithm>
#include <cmath>

#include "platform/rope/Solver.h"
#include "platform/rope/SolverDetail.h"

namespace plexo::rope {

using namespace detail;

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
    for (int s : activeList_) {
        const std::size_t i = Idx(s);
        margin_[i] = awake_[i] ? kReachFactor * std::max(vel_[i].Length() * dt + g * dt * dt, ropeReach_[Idx(s / kSlots)]) +
                                     def_.contactMargin
                               : def_.contactMargin;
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

void Solver::BuildGrid(float cell) {
    // Bounds of the particles the grid holds (the fast ones are tested apart).
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    int held = 0;
    for (int s : activeList_) {
        if (fast_[Idx(s)]) continue;
        const Vec3 p = pos_[Idx(s)];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        ++held;
    }
    if (held == 0) lo = hi = Vec3{};
    auto dims = [&](float c, int& x, int& y, int& z) {
        x = static_cast<int>(std::min((hi.x - lo.x) / c, 1e6f)) + 1;
        y = static_cast<int>(std::min((hi.y - lo.y) / c, 1e6f)) + 1;
        z = static_cast<int>(std::min((hi.z - lo.z) / c, 1e6f)) + 1;
    };
    dims(cell, gx_, gy_, gz_);
    while (static_cast<long long>(gx_) * gy_ * gz_ > kMaxCells) {
        cell *= 2.0f;
        dims(cell, gx_, gy_, gz_);
    }
    cell_ = cell;
    gridMin_ = lo;
    const std::size_t cells = static_cast<std::size_t>(gx_) * static_cast<std::size_t>(gy_) * static_cast<std::size_t>(gz_);
    gridStart_.assign(cells + 1, 0);
    const float inv = 1.0f / cell;
    for (int s : activeList_) {
        const std::size_t i = Idx(s);
        if (fast_[i]) continue;
        const Vec3 p = pos_[i];
        const int cx = std::clamp(static_cast<int>((p.x - lo.x) * inv), 0, gx_ - 1);
        const int cy = std::clamp(static_cast<int>((p.y - lo.y) * inv), 0, gy_ - 1);
        const int cz = std::clamp(static_cast<int>((p.z - lo.z) * inv), 0, gz_ - 1);
        const int c = (cz * gy_ + cy) * gx_ + cx;
        cellOf_[i] = c;
        ++gridStart_[Idx(c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) gridStart_[c + 1] += gridStart_[c];
    gridItems_.resize(static_cast<std::size_t>(held));
    gridPos_.resize(static_cast<std::size_t>(held));
    gridReachOf_.resize(static_cast<std::size_t>(held));
    gridKey_.resize(static_cast<std::size_t>(held));
    scratch_.assign(gridStart_.begin(), gridStart_.end() - 1);
    for (int s : activeList_) {
        const std::size_t i = Idx(s);
        if (fast_[i]) continue;
        const std::size_t k = Idx(scratch_[Idx(cellOf_[i])]++);
        gridItems_[k] = s;
        gridPos_[k] = pos_[i];
        gridReachOf_[k] = radius_[i] + margin_[i];
        gridKey_[k] = ((s / kSlots) << 16) | (chainIndex_[i] & 0xFFFF);
    }
    stats_.gridCells = static_cast<int>(cells);
}

void Solver::FindPairs(std::vector<PairCandidate>& out, bool allPairs) {
    out.clear();
    auto push = [&](int i, int j) {
        if (i > j) std::swap(i, j);
        if (!PairAllowed(i, j)) return;
        const float f = 0.5f * (ropeFriction_[Idx(i / kSlots)] + ropeFriction_[Idx(j / kSlots)]);
        out.push_back({i, j, radius_[Idx(i)] + radius_[Idx(j)], f, 1e30f, Vec3{}});
    };
    auto near = [&](int i, int j) {
        const std::size_t a = Idx(i), b = Idx(j);
        const float reach = radius_[a] + radius_[b] + margin_[a] + margin_[b];
        return (pos_[a] - pos_[b]).SqrLength() < reach * reach;
    };
    if (allPairs) {
        for (std::size_t x = 0; x < activeList_.size(); ++x)
            for (std::size_t y = x + 1; y < activeList_.size(); ++y)
                if (near(activeList_[x], activeList_[y])) push(activeList_[x], activeList_[y]);
        return;
    }
    // Fast particles against everything (each fast pair once).
    for (int i : fastList_)
        for (int j : activeList_)
            if (j != i && (!fast_[Idx(j)] || j > i) && near(i, j)) push(i, j);
    // Slow ones through the grid: each cell against itself and the 13 cells
    // ahead of it, reading the cell-sorted copies so the inner loop runs over
    // contiguous memory.
    const int skip = def_.selfCollisionSkip;
    auto scan = [&](int k, int b, int e) {
        const Vec3 p = gridPos_[Idx(k)];
        const float rk = gridReachOf_[Idx(k)];
        const std::int32_t key = gridKey_[Idx(k)];
        for (int l = b; l < e; ++l) {
            // Neighbours along the same rope are most of what a cell holds:
            // same rope (high bits) and close along it (low bits).
            const std::int32_t other = gridKey_[Idx(l)];
            if ((other >> 16) == (key >> 16) && std::abs((other & 0xFFFF) - (key & 0xFFFF)) <= skip) continue;
            const Vec3 d = p - gridPos_[Idx(l)];
            const float reach = rk + gridReachOf_[Idx(l)];
            if (d.SqrLength() < reach * reach) push(gridItems_[Idx(k)], gridItems_[Idx(l)]);
        }
    };
    for (int z = 0; z < gz_; ++z)
        for (int y = 0; y < gy_; ++y)
            for (int x = 0; x < gx_; ++x) {
                const int c = (z * gy_ + y) * gx_ + x;
                const int s0 = gridStart_[Idx(c)], s1 = gridStart_[Idx(c) + 1];
                if (s0 == s1) continue;
                const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, gx_ - 1);
                // Rows ahead: (y + 1, z) and (y - 1 … y + 1, z + 1), each three cells wide.
                int rows[4][2];
                int nrows = 0;
                if (y + 1 < gy_) {
                    const int r = (z * gy_ + y + 1) * gx_;
                    rows[nrows][0] = gridStart_[Idx(r + x0)];
                    rows[nrows++][1] = gridStart_[Idx(r + x1) + 1];
                }
                if (z + 1 < gz_)
                    for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, gy_ - 1); ++yy) {
                        const int r = ((z + 1) * gy_ + yy) * gx_;
                        rows[nrows][0] = gridStart_[Idx(r + x0)];
                        rows[nrows++][1] = gridStart_[Idx(r + x1) + 1];
                    }
                const int nextEnd = x + 1 < gx_ ? gridStart_[Idx(c) + 2] : s1;
                for (int k = s0; k < s1; ++k) {
                    scan(k, k + 1, nextEnd);  // the rest of this cell and the next one in x
                    for (int r = 0; r < nrows; ++r) scan(k, rows[r][0], rows[r][1]);
                }
            }
    // Fixed order for the solve and the reports: by (a, b).
    std::sort(out.begin(), out.end(), [](const PairCandidate& u, const PairCandidate& v) {
        return u.a != v.a ? u.a < v.a : u.b < v.b;
    });
}

void Solver::FindColliderCandidates(float /*dt*/) {
    colliderPairs_.clear();
    scratch_.clear();  // (particle, collider) pairs, flattened
    const int n = shapeStride_ - 1;
    float rmax = 0.0f, mmax = 0.0f;
    for (int s : activeList_) {
        if (fast_[Idx(s)]) continue;
        rmax = std::max(rmax, radius_[Idx(s)]);
        mmax = std::max(mmax, margin_[Idx(s)]);
    }
    const float inv = 1.0f / cell_;
    TargetId own = kNone;
    tiedInside_.assign(ropes_.size() * colliders_.size(), 0);
    auto consider = [&](int s, std::size_t c, Vec3 lo, Vec3 hi) {
        const std::size_t i = Idx(s);
        const float reach = radius_[i] + margin_[i];
        const Vec3 p = pos_[i];
        if (p.x + reach < lo.x || p.x - reach > hi.x || p.y + reach < lo.y || p.y - reach > hi.y ||
            p.z + reach < lo.z || p.z - reach > hi.z)
            return;
        if (!FiltersCollide(filter_[i], colliders_[c].def.filter)) return;
        if (own != kNone && HoldsTarget(s / kSlots, own)) return;
        if (TiedInside(s / kSlots, c)) return;
        scratch_.push_back(s);
        scratch_.push_back(static_cast<std::int32_t>(c));
    };
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        const ColliderSlot& cs = colliders_[c];
        if (!cs.used || !cs.def.enabled) continue;
        const LocalShape& b = shapes_[c * static_cast<std::size_t>(shapeStride_)];
        const LocalShape& e = shapes_[c * static_cast<std::size_t>(shapeStride_) + Idx(n)];
        own = cs.def.ownTarget;
        if (cs.def.type == ShapeType::Plane) {
            const Vec3 nb = b.ay, ne = e.ay;
            for (int s : activeList_) {
                const std::size_t i = Idx(s);
                const float d = std::min(nb.Dot(pos_[i] - b.p), ne.Dot(pos_[i] - e.p));
                if (d < radius_[i] + margin_[i] && FiltersCollide(filter_[i], cs.def.filter)) {
                    scratch_.push_back(s);
                    scratch_.push_back(static_cast<std::int32_t>(c));
                }
            }
            continue;
        }
        const Vec3 xb = ShapeExtent(cs.def, b.q), xe = ShapeExtent(cs.def, e.q);
        const Vec3 lo{std::min(b.p.x - xb.x, e.p.x - xe.x), std::min(b.p.y - xb.y, e.p.y - xe.y),
                      std::min(b.p.z - xb.z, e.p.z - xe.z)};
        const Vec3 hi{std::max(b.p.x + xb.x, e.p.x + xe.x), std::max(b.p.y + xb.y, e.p.y + xe.y),
                      std::max(b.p.z + xb.z, e.p.z + xe.z)};
        // Grid cells the box reaches, widened by the farthest a held particle can reach.
        const float r = rmax + mmax;
        // Clamped as floats first: a collider parked far away must not overflow the cast.
        auto cellIndex = [inv](float v, float origin, int dim) {
            const float c = std::floor((v - origin) * inv);
            return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(dim - 1)));
        };
        if (!(std::isfinite(lo.x + lo.y + lo.z) && std::isfinite(hi.x + hi.y + hi.z))) continue;
        const int x0 = cellIndex(lo.x - r, gridMin_.x, gx_), x1 = cellIndex(hi.x + r, gridMin_.x, gx_);
        const int y0 = cellIndex(lo.y - r, gridMin_.y, gy_), y1 = cellIndex(hi.y + r, gridMin_.y, gy_);
        const int z0 = cellIndex(lo.z - r, gridMin_.z, gz_), z1 = cellIndex(hi.z + r, gridMin_.z, gz_);
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                const int row = (z * gy_ + y) * gx_;
                for (int k = gridStart_[Idx(row + x0)]; k < gridStart_[Idx(row + x1) + 1]; ++k)
                    consider(gridItems_[Idx(k)], c, lo, hi);
            }
        for (int s : fastList_) consider(s, c, lo, hi);
    }
    // Counting sort by particle; colliders stay in id order within a particle.
    const std::size_t slots = Idx(SlotCount());
    std::fill(scratchCount_.begin(), scratchCount_.begin() + static_cast<std::ptrdiff_t>(slots + 1), 0);
    for (std::size_t k = 0; k < scratch_.size(); k += 2) ++scratchCount_[Idx(scratch_[k]) + 1];
    for (std::size_t s = 0; s < slots; ++s) scratchCount_[s + 1] += scratchCount_[s];
    colliderPairs_.resize(scratch_.size() / 2);
    for (std::size_t k = 0; k < scratch_.size(); k += 2) {
        const ColliderSlot& cs = colliders_[Idx(scratch_[k + 1])];
        colliderPairs_[Idx(scratchCount_[Idx(scratch_[k])]++)] = {
            scratch_[k], scratch_[k + 1], 1e30f, Vec3{}, cs.def.friction, cs.def.type, cs.moved};
    }
}

void Solver::PrepareGrid(float dt) {
    ComputeMargins(dt);
    float rmax = 0.0f;
    for (int s : activeList_) rmax = std::max(rmax, radius_[Idx(s)]);
    // Particles that move farther than the grid reaches in one step are tested
    // against everything instead; there are few (the dragged rope).
    // The grid reaches as far as the particles move this step, within limits:
    // too wide a cell makes every cell crowded.
    float mmax = 0.0f;
    for (int s : activeList_) mmax = std::max(mmax, margin_[Idx(s)]);
    gridReach_ = std::clamp(mmax, std::max(2.0f * def_.contactMargin, 0.5f * rmax), std::max(2.0f * rmax, 1e-3f));
    fastList_.clear();
    for (int s : activeList_) {
        const bool fast = margin_[Idx(s)] > gridReach_;
        fast_[Idx(s)] = fast ? 1 : 0;
        if (fast) fastList_.push_back(s);
    }
    BuildGrid(std::max(2.0f * (rmax + gridReach_), 1e-3f));
}

void Solver::BuildBroadphase(float dt) {
    PrepareGrid(dt);
    FindPairs(pairs_, false);
    FindColliderCandidates(dt);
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
