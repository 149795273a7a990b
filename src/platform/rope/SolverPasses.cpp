// The constraint passes of one substep, in the order a substep runs them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/rope/Solver.h"
#include "platform/rope/SolverDetail.h"

namespace plexo::rope {

using namespace detail;

namespace {

// One particle of the lane arrays as a vector; `at` is where its x sits
// (positions), or three lanes of four further on (previous positions).
struct LaneView {
    float *x, *y, *z;
    Vec3 Get(std::size_t l) const { return {x[l], y[l], z[l]}; }
    void Set(std::size_t l, Vec3 v) const {
        x[l] = v.x;
        y[l] = v.y;
        z[l] = v.z;
    }
};
LaneView PositionView(float* at) { return {at, at + kLanes, at + 2 * kLanes}; }
// A lane's velocity: the velocity blocks hold three lanes of four per place.
std::size_t VelocityIndex(std::size_t l) {
    const std::size_t place = static_cast<std::size_t>(kLanePlace);
    return l / place * (3 * kLanes) + l % place;
}

// Unused lanes take the first used lane's values (their results are never
// kept), so records with the same constants share one set. The search is
// bounded: past that many sets, new ones are simply added.
void FillUnused(std::initializer_list<F4*> fields, I4 on) {
    int first = 0;
    while (first < kLanes && !on[first]) ++first;
    if (first == kLanes) return;
    for (F4* v : fields) *v = Select(on, *v, Splat((*v)[first]));
}
template <class Set>
std::int32_t ShareSet(std::vector<Set>& sets, const Set& set) {
    constexpr std::size_t kSearched = 32;
    for (std::size_t k = 0; k < std::min(sets.size(), kSearched); ++k)
        // (the first 16 bytes, compared inline, turn most sets away)
        if (std::memcmp(&sets[k], &set, 16) == 0 && std::memcmp(&sets[k], &set, sizeof set) == 0)
            return static_cast<std::int32_t>(k);
    sets.push_back(set);
    return static_cast<std::int32_t>(sets.size() - 1);
}

}  // namespace

void Solver::BuildSolveOrder(float h) {
    livePairs_.clear();
    for (std::size_t q = 0; q < pairs_.size(); ++q)
        if (w_[Idx(pairs_[q].a)] + w_[Idx(pairs_[q].b)] > 0.0f) livePairs_.push_back(static_cast<std::int32_t>(q));
    liveColliderPairs_.clear();
    for (std::size_t q = 0; q < colliderPairs_.size(); ++q)
        if (w_[Idx(colliderPairs_[q].particle)] > 0.0f) liveColliderPairs_.push_back(static_cast<std::int32_t>(q));
    // The order holds while the same ropes are awake, no constraint was rebuilt
    // and the substep is the same.
    if (!(solveOrderValid_ && h == solveOrderH_ && awakeRopes_ == solveOrderRopes_ &&
          laneBase_.size() == ropes_.size())) {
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
        BuildLanes();
        stepActiveLanes_.clear();
        for (int slot : stepActive_) stepActiveLanes_.push_back(LaneIndex(slot));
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
                stepBends_.push_back(
                    {c.a, c.m, c.b, (2.0f / 3.0f) * wm * g, (1.0f / 3.0f) * wa * g, (1.0f / 3.0f) * wb * g});
            }
        }
        BuildLaneConstraints();
    }
    stepKinematic_.clear();
    kinematicLanes_.clear();
    kinematicStill_.clear();
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    for (std::size_t q = 0; q < kinematic_.size(); ++q)
        if (awake_[Idx(kinematic_[q].slot)]) {
            const KinematicParticle& k = kinematic_[q];
            stepKinematic_.push_back(targets_[Idx(k.target)].moved ? static_cast<std::int32_t>(q) : -1);
            kinematicLanes_.push_back(LaneIndex(k.slot));
            kinematicStill_.push_back(Place(targetShapes_[Idx(k.target) * stride + 1], k.offset));
        }
    pairLanes_.resize(2 * pairs_.size());
    for (std::size_t q = 0; q < pairs_.size(); ++q) {
        pairLanes_[2 * q] = LaneIndex(pairs_[q].a);
        pairLanes_[2 * q + 1] = LaneIndex(pairs_[q].b);
    }
    colliderLanes_.resize(colliderPairs_.size());
    for (std::size_t q = 0; q < colliderPairs_.size(); ++q) colliderLanes_[q] = LaneIndex(colliderPairs_[q].particle);
    // On a board at rest the candidates, their lanes and constants are those
    // of the last step: the records built from them then stand as they are.
    // The key holds everything the records are made of, bit for bit, so a
    // record kept is the record a rebuild would make.
    if (PlaneKey(laneKeyScratch_); laneKeyScratch_ != lanePlanesKey_) {
        std::swap(laneKeyScratch_, lanePlanesKey_);
        BuildLanePlanes();
    }
    if (PairKey(laneKeyScratch_); laneKeyScratch_ != lanePairsKey_) {
        std::swap(laneKeyScratch_, lanePairsKey_);
        BuildLanePairs();
    }
}

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::uint32_t Bits(std::int32_t i) { return static_cast<std::uint32_t>(i); }

}  // namespace

bool Solver::LonePlane(std::size_t at) const {
    // Candidates of one particle are next to each other (sorted by particle).
    const ColliderCandidate& cc = colliderPairs_[at];
    const bool alone = (at == 0 || colliderPairs_[at - 1].particle != cc.particle) &&
                       (at + 1 == colliderPairs_.size() || colliderPairs_[at + 1].particle != cc.particle);
    return alone && cc.type == ShapeType::Plane && !cc.moved;
}

void Solver::PlaneKey(std::vector<std::uint32_t>& key) const {
    // What BuildLanePlanes reads. (Never empty: an emptied key always
    // differs, which is how ClearRopes drops the records.)
    constexpr std::size_t kPerLone = 10;
    key.resize(1 + kPerLone * liveColliderPairs_.size());
    std::uint32_t* out = key.data();
    *out++ = Bits(static_cast<std::int32_t>(liveColliderPairs_.size()));
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    for (std::int32_t q : liveColliderPairs_) {
        const std::size_t at = Idx(q);
        if (!LonePlane(at)) {
            *out++ = Bits(-1 - q);
            continue;
        }
        const ColliderCandidate& cc = colliderPairs_[at];
        const LocalShape& sh = shapes_[Idx(cc.collider) * stride];
        out[0] = Bits(q), out[1] = Bits(colliderLanes_[at]);
        out[2] = Bits(sh.p.x), out[3] = Bits(sh.p.y), out[4] = Bits(sh.p.z);
        out[5] = Bits(sh.ay.x), out[6] = Bits(sh.ay.y), out[7] = Bits(sh.ay.z);
        out[8] = Bits(radius_[Idx(cc.particle)]), out[9] = Bits(cc.friction);
        out += kPerLone;
    }
    key.resize(static_cast<std::size_t>(out - key.data()));
}

void Solver::PairKey(std::vector<std::uint32_t>& key) const {
    // What BuildLanePairs reads: the live pairs, their lanes and constants, and
    // the spare place unused lanes point at.
    constexpr std::size_t kPerPair = 6;
    key.resize(1 + kPerPair * livePairs_.size());
    std::uint32_t* out = key.data();
    *out++ = static_cast<std::uint32_t>(lanes_.size());
    for (std::int32_t q : livePairs_) {
        const std::size_t at = Idx(q);
        const PairCandidate& p = pairs_[at];
        out[0] = Bits(pairLanes_[2 * at]), out[1] = Bits(pairLanes_[2 * at + 1]);
        out[2] = Bits(p.rsum), out[3] = Bits(p.friction);
        out[4] = Bits(w_[Idx(p.a)]), out[5] = Bits(w_[Idx(p.b)]);
        out += kPerPair;
    }
}

void Solver::BuildLanePairs() {
    lanePairsBuild_.clear();
    const std::size_t n = livePairs_.size();
    if (waveOfLane_.size() < lanes_.size()) waveOfLane_.resize(lanes_.size(), 0);
    pairWave_.resize(n);
    int waves = 0;
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t at = Idx(livePairs_[q]);
        std::int32_t& wa = waveOfLane_[Idx(pairLanes_[2 * at])];
        std::int32_t& wb = waveOfLane_[Idx(pairLanes_[2 * at + 1])];
        const std::int32_t wave = std::max(wa, wb);  // waves counted from 0, the scratch holds wave + 1
        wa = wb = wave + 1;
        pairWave_[q] = wave;
        waves = std::max(waves, wave + 1);
    }
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t at = Idx(livePairs_[q]);
        waveOfLane_[Idx(pairLanes_[2 * at])] = 0;
        waveOfLane_[Idx(pairLanes_[2 * at + 1])] = 0;
    }
    // Wave w fills whole records of four from record waveStart_[w]; the
    // scratch then counts lanes filled.
    waveStart_.assign(Idx(waves) + 1, 0);
    for (std::size_t q = 0; q < n; ++q) ++waveStart_[Idx(pairWave_[q]) + 1];
    std::int32_t records = 0;
    for (int w = 0; w < waves; ++w) {
        const std::int32_t count = waveStart_[Idx(w) + 1];
        waveStart_[Idx(w)] = records * kLanes;
        records += (count + kLanes - 1) / kLanes;
    }
    const std::int32_t spare = static_cast<std::int32_t>(lanes_.size()) - kLanePlace;
    const F4 zero{0, 0, 0, 0}, one{1, 1, 1, 1};
    lanePairsBuild_.resize(Idx(records), LanePairBuild{{spare, spare, spare, spare}, {spare + 1, spare + 1, spare + 1, spare + 1},
                                             one, zero, zero, zero, one});
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t at = Idx(livePairs_[q]);
        const std::int32_t pos = waveStart_[Idx(pairWave_[q])]++;
        LanePairBuild& r = lanePairsBuild_[Idx(pos / kLanes)];
        const int l = pos % kLanes;
        const PairCandidate& p = pairs_[at];
        r.la[l] = pairLanes_[2 * at];
        r.lb[l] = pairLanes_[2 * at + 1];
        r.rs[l] = p.rsum;
        r.friction[l] = p.friction;
        r.wa[l] = w_[Idx(p.a)];
        r.wb[l] = w_[Idx(p.b)];
        r.wsum[l] = r.wa[l] + r.wb[l];
    }
    // (unused lanes keep the spare's constants: they only ever move the spare)
    lanePairs_.clear();
    lanePairSets_.clear();
    for (const LanePairBuild& r : lanePairsBuild_) {
        LanePair& p = lanePairs_.emplace_back();
        std::copy(r.la, r.la + kLanes, p.la);
        std::copy(r.lb, r.lb + kLanes, p.lb);
        p.set = ShareSet(lanePairSets_, LanePairSet{r.rs, r.friction, r.wa, r.wb, r.wsum});
    }
}


void Solver::BuildLanePlanes() {
    lanePlanesBuild_.clear();
    otherColliderPairs_.clear();
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    const I4 none{0, 0, 0, 0};
    const F4 zero{0, 0, 0, 0};
    if (planeOfBlock_.size() < lanes_.size() / kLanePlace) planeOfBlock_.resize(lanes_.size() / kLanePlace, -1);
    for (std::int32_t q : liveColliderPairs_) {
        const std::size_t at = Idx(q);
        const ColliderCandidate& cc = colliderPairs_[at];
        if (!LonePlane(at)) {
            otherColliderPairs_.push_back(q);
            continue;
        }
        // The same place along the four ropes of a group shares an entry, so
        // its lanes load as one vector.
        const std::int32_t lane = colliderLanes_[at];
        std::int32_t& entry = planeOfBlock_[Idx(lane / kLanePlace)];
        if (entry < 0) {
            entry = static_cast<std::int32_t>(lanePlanesBuild_.size());
            lanePlanesBuild_.push_back({lane - lane % kLanePlace, none, zero, zero, zero, zero, zero, zero, zero, zero});
        }
        LanePlaneBuild& b = lanePlanesBuild_[Idx(entry)];
        const LocalShape& sh = shapes_[Idx(cc.collider) * stride];  // it stands still: every substep's shape
        const int l = lane % kLanePlace;
        b.on[l] = -1;
        b.ox[l] = sh.p.x, b.oy[l] = sh.p.y, b.oz[l] = sh.p.z;
        b.nx[l] = sh.ay.x, b.ny[l] = sh.ay.y, b.nz[l] = sh.ay.z;
        b.radius[l] = radius_[Idx(cc.particle)];
        b.friction[l] = cc.friction;
    }
    for (const LanePlaneBuild& b : lanePlanesBuild_) planeOfBlock_[Idx(b.base / kLanePlace)] = -1;
    lanePlanes_.clear();
    lanePlaneSets_.clear();
    for (const LanePlaneBuild& b : lanePlanesBuild_) {
        LanePlaneSet set{b.ox, b.oy, b.oz, b.nx, b.ny, b.nz, b.radius, b.friction};
        FillUnused({&set.ox, &set.oy, &set.oz, &set.nx, &set.ny, &set.nz, &set.radius, &set.friction}, b.on);
        lanePlanes_.push_back({b.base, ShareSet(lanePlaneSets_, set), b.on});
    }
}

PLEXO_ROPE_LANE_PASS void Solver::SolveLanePlanes() {
    // The scalar plane contact of SolveCollidersPass, four at a time.
    float* const X = lanes_.data();
    float* const Y = X + kLanes;
    float* const Z = X + 2 * kLanes;
    const float* const PX = X + 3 * kLanes;
    const float* const PY = X + 4 * kLanes;
    const float* const PZ = X + 5 * kLanes;
    const F4 zero = Splat(0.0f), one = Splat(1.0f), tiny = Splat(1e-24f);
    const LanePlaneSet* const sets = lanePlaneSets_.data();
    // Records and constants are copied out before the stores, which could
    // otherwise alias them and make the compiler read them again.
    for (const LanePlane& at : lanePlanes_) {
        const LanePlane rec = at;
        const LanePlaneSet b = sets[rec.set];
        const std::size_t o = Idx(rec.base);
        const F4 px = Load4(X + o), py = Load4(Y + o), pz = Load4(Z + o);
        const F4 qx = Load4(PX + o), qy = Load4(PY + o), qz = Load4(PZ + o);
        const F4 dist = (px - b.ox) * b.nx + (py - b.oy) * b.ny + (pz - b.oz) * b.nz;
        const F4 sd = dist - b.radius;
        const I4 touch = rec.on & ~(sd >= zero);
        if (!Any(touch)) continue;
        const F4 pen = -sd;
        const F4 ax = px + b.nx * pen, ay = py + b.ny * pen, az = pz + b.nz * pen;
        const F4 rx = ax - qx, ry = ay - qy, rz = az - qz;
        const F4 rn = rx * b.nx + ry * b.ny + rz * b.nz;
        const F4 tx = rx - b.nx * rn, ty = ry - b.ny * rn, tz = rz - b.nz * rn;
        const F4 tl2 = tx * tx + ty * ty + tz * tz;
        const F4 limit = b.friction * pen;
        const I4 rub = ~(tl2 < tiny);
        const I4 slide = touch & rub & ~(tl2 <= limit * limit);
        // Sticks: t * 1 is t. The other lanes' quotient is never used.
        const F4 scale = Any(slide) ? Select(slide, limit / Sqrt4(tl2), one) : one;
        const F4 fx = Select(rub, ax - tx * scale, ax), fy = Select(rub, ay - ty * scale, ay),
                 fz = Select(rub, az - tz * scale, az);
        StorePlace(X, Y, Z, o, touch, fx, fy, fz, px, py, pz);
    }
}

void Solver::BuildLanes() {
    // Awake ropes first, four to a group in their solve order, then the
    // sleeping ones (read by the contact passes only).
    const std::size_t ropes = ropes_.size();
    laneBase_.assign(ropes, -1);
    int next = 0;
    auto place = [&](int r) {
        laneBase_[Idx(r)] = (next / kLanes) * kSlots * kLanePlace + next % kLanes;
        ++next;
    };
    for (int r : awakeRopes_) place(r);
    for (std::size_t r = 0; r < ropes; ++r)
        if (laneBase_[r] < 0) place(static_cast<int>(r));
    // (and one spare place of four at the end, for unused lanes to write to)
    const std::size_t size = Idx((next + kLanes - 1) / kLanes * kSlots * kLanePlace + kLanePlace);
    if (lanes_.size() < size) lanes_.resize(size, 0.0f);
    if (laneVel_.size() < size / 2) laneVel_.resize(size / 2, 0.0f);
    // Predict works on whole places of four ropes: which lanes move, which are held.
    laneBlocks_.clear();
    const int groups = (static_cast<int>(awakeRopes_.size()) + kLanes - 1) / kLanes;
    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < kSlots; ++k) {
            LaneBlock b{(g * kSlots + k) * kLanePlace, 0, 0};
            bool any = false;
            for (int l = 0; l < kLanes; ++l) {
                const std::size_t ai = Idx(g * kLanes + l);
                if (ai >= awakeRopes_.size()) break;
                const std::size_t slot = Idx(awakeRopes_[ai] * kSlots + k);
                if (!active_[slot]) continue;
                any = true;
                (w_[slot] > 0.0f ? b.free : b.held) |= static_cast<std::uint8_t>(1u << l);
            }
            if (any) laneBlocks_.push_back(b);
        }
}

void Solver::BuildLaneConstraints() {
    // Constraint j of each rope of a group shares one record; records go j by j
    // over the groups, so every rope still meets its constraints in its order.
    const int groups = (static_cast<int>(awakeRopes_.size()) + kLanes - 1) / kLanes;
    laneCount_.assign(ropes_.size(), 0);
    laneDistancesBuild_.clear();
    const I4 none{0, 0, 0, 0};
    const F4 zero{0, 0, 0, 0};
    auto sideBySide = [](const std::int32_t* idx, I4 on, std::int32_t& base) {
        base = -1;
        for (int l = 0; l < kLanes; ++l) {
            if (!on[l]) continue;
            const std::int32_t b = idx[l] - l;
            if (base >= 0 && b != base) {
                base = -1;
                return;
            }
            base = b;
        }
    };
    // Where constraint a's record goes (the next of its rope) and its lane there.
    auto recordOf = [&](int a, int& lane) {
        const int r = a / kSlots;
        lane = laneBase_[Idx(r)] % kLanes;
        const int g = laneBase_[Idx(r)] / (kSlots * kLanePlace);
        return Idx(laneCount_[Idx(r)]++) * Idx(groups) + Idx(g);
    };
    for (const StepDistance& c : stepDistances_) {
        int lane = 0;
        const std::size_t at = recordOf(c.a, lane);
        if (laneDistancesBuild_.size() <= at)
            laneDistancesBuild_.resize(at + 1, LaneDistanceBuild{{0, 0, 0, 0}, {0, 0, 0, 0}, -1, -1, none, zero, zero, zero, zero,
                                                       zero, zero});
        LaneDistanceBuild& d = laneDistancesBuild_[at];
        d.ia[lane] = LaneIndex(c.a);
        d.ib[lane] = LaneIndex(c.b);
        d.on[lane] = -1;
        d.rest[lane] = c.rest;
        d.invRest2[lane] = c.invRest2;
        d.k[lane] = c.k;
        d.halfK[lane] = c.halfK;
        d.wa[lane] = c.wa;
        d.wb[lane] = c.wb;
    }
    for (LaneDistanceBuild& d : laneDistancesBuild_) {
        sideBySide(d.ia, d.on, d.baseA);
        sideBySide(d.ib, d.on, d.baseB);
        if (d.baseA < 0 || d.baseB < 0) d.baseA = d.baseB = -1;
    }
    std::erase_if(laneDistancesBuild_, [](const LaneDistanceBuild& d) { return !Any(d.on); });
    laneCount_.assign(ropes_.size(), 0);
    laneBendsBuild_.clear();
    for (const StepBend& c : stepBends_) {
        int lane = 0;
        const std::size_t at = recordOf(c.a, lane);
        if (laneBendsBuild_.size() <= at)
            laneBendsBuild_.resize(at + 1, LaneBendBuild{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, -1, -1, -1, none, zero, zero,
                                               zero});
        LaneBendBuild& b = laneBendsBuild_[at];
        b.ia[lane] = LaneIndex(c.a);
        b.im[lane] = LaneIndex(c.m);
        b.ib[lane] = LaneIndex(c.b);
        b.on[lane] = -1;
        b.km[lane] = c.km;
        b.ka[lane] = c.ka;
        b.kb[lane] = c.kb;
    }
    for (LaneBendBuild& b : laneBendsBuild_) {
        sideBySide(b.ia, b.on, b.baseA);
        sideBySide(b.im, b.on, b.baseM);
        sideBySide(b.ib, b.on, b.baseB);
        if (b.baseA < 0 || b.baseM < 0 || b.baseB < 0) b.baseA = b.baseM = b.baseB = -1;
    }
    std::erase_if(laneBendsBuild_, [](const LaneBendBuild& b) { return !Any(b.on); });
    laneDistances_.clear();
    laneDistancesFar_.clear();
    laneWeightSets_.clear();
    for (const LaneDistanceBuild& d : laneDistancesBuild_) {
        LaneWeightSet w{d.wa, d.wb};
        FillUnused({&w.wa, &w.wb}, d.on);
        laneDistances_.push_back({d.baseA, d.baseB, ShareSet(laneWeightSets_, w), d.on, d.invRest2, d.halfK});
        LaneDistanceFar& f = laneDistancesFar_.emplace_back();
        std::copy(d.ia, d.ia + kLanes, f.ia);
        std::copy(d.ib, d.ib + kLanes, f.ib);
        f.rest = d.rest;
        f.k = d.k;
    }
    laneBends_.clear();
    laneBendsFar_.clear();
    laneBendSets_.clear();
    for (const LaneBendBuild& b : laneBendsBuild_) {
        LaneBendSet k{b.km, b.ka, b.kb};
        FillUnused({&k.km, &k.ka, &k.kb}, b.on);
        laneBends_.push_back({b.baseA, b.baseM, b.baseB, ShareSet(laneBendSets_, k), b.on});
        LaneBendFar& f = laneBendsFar_.emplace_back();
        std::copy(b.ia, b.ia + kLanes, f.ia);
        std::copy(b.im, b.im + kLanes, f.im);
        std::copy(b.ib, b.ib + kLanes, f.ib);
    }
}

void Solver::LoadLanes() {
    float* const L = lanes_.data();
    float* const V = laneVel_.data();
    const std::size_t place = static_cast<std::size_t>(kLanePlace), velPlace = 3 * kLanes;
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        const std::size_t base = Idx(laneBase_[r]);
        float* at = L + base;
        float* v = V + VelocityIndex(base);
        const std::size_t i0 = r * kSlots;
        for (std::size_t i = i0; i < i0 + kSlots; ++i, at += place, v += velPlace) {
            at[0] = pos_[i].x;
            at[kLanes] = pos_[i].y;
            at[2 * kLanes] = pos_[i].z;
            at[3 * kLanes] = prev_[i].x;
            at[4 * kLanes] = prev_[i].y;
            at[5 * kLanes] = prev_[i].z;
            v[0] = vel_[i].x;
            v[kLanes] = vel_[i].y;
            v[2 * kLanes] = vel_[i].z;
        }
    }
}

void Solver::StoreLanes(float invH) {
    // Velocities from the last substep's position change.
    const float* const L = lanes_.data();
    const std::size_t n = stepActive_.size();
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t i = Idx(stepActive_[q]);
        const float* const at = L + stepActiveLanes_[q];
        pos_[i] = {at[0], at[kLanes], at[2 * kLanes]};
        prev_[i] = {at[3 * kLanes], at[4 * kLanes], at[5 * kLanes]};
        vel_[i] = (pos_[i] - prev_[i]) * invH;
    }
}

void Solver::SolveDistancesWarm() {
    // Start from a share of last substep's corrections, all of them before
    // the sweep: a rope that holds a load (gravity, a pull) needs about the
    // same every substep, and the sweep is left with only the change.
    const float warm = def_.warmStart;
    const LaneView lanes = PositionView(lanes_.data());
    auto at = [&](std::size_t l) { return lanes.Get(l); };
    auto put = [&](std::size_t l, Vec3 v) { lanes.Set(l, v); };
    for (const StepDistance& c : stepDistances_) {
        const std::size_t a = Idx(LaneIndex(c.a)), b = Idx(LaneIndex(c.b));
        float& carried = carried_[Idx(c.index)];
        const float s0 = warm * carried;
        const Vec3 d0 = at(b) - at(a);
        put(a, at(a) + d0 * (s0 * c.wa));
        put(b, at(b) - d0 * (s0 * c.wb));
        carried = s0;
    }
    for (const StepDistance& c : stepDistances_) {
        const std::size_t a = Idx(LaneIndex(c.a)), b = Idx(LaneIndex(c.b));
        const Vec3 d = at(b) - at(a);
        const float d2 = d.SqrLength();
        const float q = d2 * c.invRest2;
        float dl;
        if (q > 0.8f && q < 1.25f) {
            dl = c.halfK * (q - 1.0f);
        } else {
            if (d2 < 1e-18f) continue;
            dl = c.k * (1.0f - c.rest / std::sqrt(d2));
        }
        put(a, at(a) + d * (dl * c.wa));
        put(b, at(b) - d * (dl * c.wb));
        carried_[Idx(c.index)] += dl;
    }
}

PLEXO_ROPE_LANE_PASS void Solver::SolveDistances() {
    if (def_.warmStart > 0.0f) {
        SolveDistancesWarm();
        return;
    }
    float* const X = lanes_.data();
    float* const Y = X + kLanes;
    float* const Z = X + 2 * kLanes;
    const F4 one = Splat(1.0f), lo = Splat(0.8f), hi = Splat(1.25f);
    const std::size_t count = laneDistances_.size();
    const LaneDistance* const records = laneDistances_.data();
    const LaneDistanceFar* const farRecords = laneDistancesFar_.data();
    const LaneWeightSet* const weightSets = laneWeightSets_.data();
    for (std::size_t j = 0; j < count; ++j) {
        const LaneDistance& c = records[j];
        const LaneDistanceFar& far = farRecords[j];
        const LaneWeightSet& w = weightSets[c.weights];
        const bool packed = c.baseA >= 0;
        F4 ax, ay, az, bx, by, bz;
        if (packed) {
            ax = Load4(X + c.baseA), ay = Load4(Y + c.baseA), az = Load4(Z + c.baseA);
            bx = Load4(X + c.baseB), by = Load4(Y + c.baseB), bz = Load4(Z + c.baseB);
        } else {
            for (int l = 0; l < kLanes; ++l) {
                const std::size_t a = Idx(far.ia[l]), b = Idx(far.ib[l]);
                ax[l] = X[a], ay[l] = Y[a], az[l] = Z[a];
                bx[l] = X[b], by[l] = Y[b], bz[l] = Z[b];
            }
        }
        const F4 dx = bx - ax, dy = by - ay, dz = bz - az;
        const F4 d2 = dx * dx + dy * dy + dz * dz;
        // Near its rest length (nearly always), 1/len comes from one Newton step
        // off 1/rest: no square root, no division, and exact at rest, so the
        // constraint still settles where it should. Far from it, the exact form.
        // With 1/len ≈ (1/rest)(1.5 − q/2), q = len²/rest², the correction
        // k(1 − rest/len) becomes k(q − 1)/2: two products on the way.
        const F4 q = d2 * c.invRest2;
        const I4 near = (q > lo) & (q < hi);
        F4 dl = c.halfK * (q - one);
        I4 apply = c.on;
        if (Any(c.on & ~near)) {
            for (int l = 0; l < kLanes; ++l) {
                if (!c.on[l] || near[l]) continue;
                if (d2[l] < 1e-18f) apply[l] = 0;
                else dl[l] = far.k[l] * (1.0f - far.rest[l] / std::sqrt(d2[l]));
            }
        }
        const F4 sa = dl * w.wa, sb = dl * w.wb;
        const F4 nax = ax + dx * sa, nay = ay + dy * sa, naz = az + dz * sa;
        const F4 nbx = bx - dx * sb, nby = by - dy * sb, nbz = bz - dz * sb;
        if (!packed) {
            for (int l = 0; l < kLanes; ++l) {
                if (!apply[l]) continue;
                const std::size_t a = Idx(far.ia[l]), b = Idx(far.ib[l]);
                X[a] = nax[l], Y[a] = nay[l], Z[a] = naz[l];
                X[b] = nbx[l], Y[b] = nby[l], Z[b] = nbz[l];
            }
        } else if (All(apply)) {  // (nearly always: four ropes side by side)
            StorePlace(X, Y, Z, c.baseA, nax, nay, naz);
            StorePlace(X, Y, Z, c.baseB, nbx, nby, nbz);
        } else {
            StorePlace(X, Y, Z, c.baseA, apply, nax, nay, naz, ax, ay, az);
            StorePlace(X, Y, Z, c.baseB, apply, nbx, nby, nbz, bx, by, bz);
        }
    }
}

PLEXO_ROPE_LANE_PASS void Solver::SolveBending() {
    // C = |d| towards a straight line, gradient along d / |d|: the correction is
    // d scaled, no square root needed.
    float* const X = lanes_.data();
    float* const Y = X + kLanes;
    float* const Z = X + 2 * kLanes;
    const F4 third = Splat(1.0f / 3.0f);
    const std::size_t count = laneBends_.size();
    const LaneBend* const records = laneBends_.data();
    const LaneBendFar* const farRecords = laneBendsFar_.data();
    const LaneBendSet* const bendSets = laneBendSets_.data();
    for (std::size_t j = 0; j < count; ++j) {
        const LaneBend& c = records[j];
        const LaneBendFar& far = farRecords[j];
        const LaneBendSet& k = bendSets[c.set];
        const bool packed = c.baseA >= 0;
        F4 ax, ay, az, mx, my, mz, bx, by, bz;
        if (packed) {
            ax = Load4(X + c.baseA), ay = Load4(Y + c.baseA), az = Load4(Z + c.baseA);
            mx = Load4(X + c.baseM), my = Load4(Y + c.baseM), mz = Load4(Z + c.baseM);
            bx = Load4(X + c.baseB), by = Load4(Y + c.baseB), bz = Load4(Z + c.baseB);
        } else {
            for (int l = 0; l < kLanes; ++l) {
                const std::size_t a = Idx(far.ia[l]), m = Idx(far.im[l]), b = Idx(far.ib[l]);
                ax[l] = X[a], ay[l] = Y[a], az[l] = Z[a];
                mx[l] = X[m], my[l] = Y[m], mz[l] = Z[m];
                bx[l] = X[b], by[l] = Y[b], bz[l] = Z[b];
            }
        }
        const F4 dx = mx - (ax + mx + bx) * third, dy = my - (ay + my + by) * third, dz = mz - (az + mz + bz) * third;
        const I4 on = c.on;
        const F4 nmx = mx + dx * k.km, nmy = my + dy * k.km, nmz = mz + dz * k.km;
        const F4 nax = ax - dx * k.ka, nay = ay - dy * k.ka, naz = az - dz * k.ka;
        const F4 nbx = bx - dx * k.kb, nby = by - dy * k.kb, nbz = bz - dz * k.kb;
        if (!packed) {
            for (int l = 0; l < kLanes; ++l) {
                if (!on[l]) continue;
                const std::size_t a = Idx(far.ia[l]), m = Idx(far.im[l]), b = Idx(far.ib[l]);
                X[m] = nmx[l], Y[m] = nmy[l], Z[m] = nmz[l];
                X[a] = nax[l], Y[a] = nay[l], Z[a] = naz[l];
                X[b] = nbx[l], Y[b] = nby[l], Z[b] = nbz[l];
            }
        } else if (All(on)) {  // (nearly always: four ropes side by side)
            StorePlace(X, Y, Z, c.baseM, nmx, nmy, nmz);
            StorePlace(X, Y, Z, c.baseA, nax, nay, naz);
            StorePlace(X, Y, Z, c.baseB, nbx, nby, nbz);
        } else {
            StorePlace(X, Y, Z, c.baseM, on, nmx, nmy, nmz, mx, my, mz);
            StorePlace(X, Y, Z, c.baseA, on, nax, nay, naz, ax, ay, az);
            StorePlace(X, Y, Z, c.baseB, on, nbx, nby, nbz, bx, by, bz);
        }
    }
}


void Solver::SolveSoftAttachments(int s, float h) {
    const float invH2 = 1.0f / (h * h);
    const LaneView pos = PositionView(lanes_.data());
    for (const SoftAttachment& a : soft_) {
        const std::size_t i = Idx(a.slot);
        const float w = w_[i];
        if (w <= 0.0f) continue;
        const std::size_t l = Idx(LaneIndex(a.slot));
        const LocalShape& t = targetShapes_[Idx(a.target) * static_cast<std::size_t>(shapeStride_) + Idx(s)];
        const Vec3 goal = Place(t, a.offset);
        const Vec3 d = pos.Get(l) - goal;
        pos.Set(l, pos.Get(l) - d * (w / (w + a.compliance * invH2)));
    }
}

template <bool kLast>
void Solver::SolvePairsPass() {
    // Before the last substep only the pairs with something free to move (a
    // pair of two held or sleeping particles cannot change until then), which
    // SolveLanePairs does four at a time; this is the scalar form.
    const LaneView pos = PositionView(lanes_.data());
    const LaneView prev = PositionView(lanes_.data() + 3 * kLanes);
    const std::size_t count = kLast ? pairs_.size() : livePairs_.size();
    for (std::size_t q = 0; q < count; ++q) {
        const std::size_t at = kLast ? q : Idx(livePairs_[q]);
        PairCandidate& p = pairs_[at];
        const std::size_t la = Idx(pairLanes_[2 * at]), lb = Idx(pairLanes_[2 * at + 1]);
        const float wa = w_[Idx(p.a)], wb = w_[Idx(p.b)];
        const float wsum = wa + wb;
        Vec3 pa = pos.Get(la), pb = pos.Get(lb);
        const Vec3 d = pa - pb;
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
        pa += n * (k * wa);
        pb -= n * (k * wb);
        // Coulomb friction on the relative slide of this substep.
        const Vec3 rel = (pa - prev.Get(la)) - (pb - prev.Get(lb));
        const Vec3 t = rel - n * rel.Dot(n);
        const float tl = t.Length();
        if (tl >= 1e-12f) {
            const float limit = p.friction * pen;
            const float f = (tl <= limit ? 1.0f : limit / tl) / wsum;
            pa -= t * (f * wa);
            pb += t * (f * wb);
        }
        pos.Set(la, pa);
        pos.Set(lb, pb);
    }
}

PLEXO_ROPE_LANE_PASS void Solver::SolveLanePairs() {
    // The scalar pair contact of SolvePairsPass, four at a time. A particle's
    // six coordinates sit four apart from where its x is: one address each.
    float* const L = lanes_.data();
    constexpr int kY = kLanes, kZ = 2 * kLanes, kPX = 3 * kLanes, kPY = 4 * kLanes, kPZ = 5 * kLanes;
    const F4 zero = Splat(0.0f), one = Splat(1.0f), tiny = Splat(1e-9f), tinier = Splat(1e-12f);
    const LanePairSet* const sets = lanePairSets_.data();
    for (const LanePair& at : lanePairs_) {
        const LanePair rec = at;  // (copies: see SolveLanePlanes)
        const LanePairSet r = sets[rec.set];
        float* const a0 = L + rec.la[0];
        float* const a1 = L + rec.la[1];
        float* const a2 = L + rec.la[2];
        float* const a3 = L + rec.la[3];
        float* const b0 = L + rec.lb[0];
        float* const b1 = L + rec.lb[1];
        float* const b2 = L + rec.lb[2];
        float* const b3 = L + rec.lb[3];
        const F4 ax{a0[0], a1[0], a2[0], a3[0]}, ay{a0[kY], a1[kY], a2[kY], a3[kY]}, az{a0[kZ], a1[kZ], a2[kZ], a3[kZ]};
        const F4 bx{b0[0], b1[0], b2[0], b3[0]}, by{b0[kY], b1[kY], b2[kY], b3[kY]}, bz{b0[kZ], b1[kZ], b2[kZ], b3[kZ]};
        const F4 dx = ax - bx, dy = ay - by, dz = az - bz;
        const F4 d2 = dx * dx + dy * dy + dz * dz;
        const I4 touch = ~(d2 >= r.rs * r.rs);
        if (!Any(touch)) continue;
        const F4 len = Sqrt4(d2);
        const I4 apart = len > tiny;
        const F4 nx = Select(apart, dx / len, zero), ny = Select(apart, dy / len, one), nz = Select(apart, dz / len, zero);
        const F4 pen = r.rs - len;
        const F4 k = pen / r.wsum;
        const F4 ka = k * r.wa, kb = k * r.wb;
        const F4 pax = ax + nx * ka, pay = ay + ny * ka, paz = az + nz * ka;
        const F4 pbx = bx - nx * kb, pby = by - ny * kb, pbz = bz - nz * kb;
        // Coulomb friction on the relative slide of this substep.
        const F4 qax{a0[kPX], a1[kPX], a2[kPX], a3[kPX]}, qay{a0[kPY], a1[kPY], a2[kPY], a3[kPY]},
            qaz{a0[kPZ], a1[kPZ], a2[kPZ], a3[kPZ]};
        const F4 qbx{b0[kPX], b1[kPX], b2[kPX], b3[kPX]}, qby{b0[kPY], b1[kPY], b2[kPY], b3[kPY]},
            qbz{b0[kPZ], b1[kPZ], b2[kPZ], b3[kPZ]};
        const F4 rx = (pax - qax) - (pbx - qbx), ry = (pay - qay) - (pby - qby), rz = (paz - qaz) - (pbz - qbz);
        const F4 rn = rx * nx + ry * ny + rz * nz;
        const F4 tx = rx - nx * rn, ty = ry - ny * rn, tz = rz - nz * rn;
        const F4 tl = Sqrt4(tx * tx + ty * ty + tz * tz);
        const I4 slides = ~(tl < tinier);
        const F4 limit = r.friction * pen;
        const F4 f = Select(tl <= limit, one, limit / tl) / r.wsum;
        const F4 fa = f * r.wa, fb = f * r.wb;
        const F4 oax = Select(touch, Select(slides, pax - tx * fa, pax), ax);
        const F4 oay = Select(touch, Select(slides, pay - ty * fa, pay), ay);
        const F4 oaz = Select(touch, Select(slides, paz - tz * fa, paz), az);
        const F4 obx = Select(touch, Select(slides, pbx + tx * fb, pbx), bx);
        const F4 oby = Select(touch, Select(slides, pby + ty * fb, pby), by);
        const F4 obz = Select(touch, Select(slides, pbz + tz * fb, pbz), bz);
        a0[0] = oax[0], a0[kY] = oay[0], a0[kZ] = oaz[0];
        b0[0] = obx[0], b0[kY] = oby[0], b0[kZ] = obz[0];
        a1[0] = oax[1], a1[kY] = oay[1], a1[kZ] = oaz[1];
        b1[0] = obx[1], b1[kY] = oby[1], b1[kZ] = obz[1];
        a2[0] = oax[2], a2[kY] = oay[2], a2[kZ] = oaz[2];
        b2[0] = obx[2], b2[kY] = oby[2], b2[kZ] = obz[2];
        a3[0] = oax[3], a3[kY] = oay[3], a3[kZ] = oaz[3];
        b3[0] = obx[3], b3[kY] = oby[3], b3[kZ] = obz[3];
    }
}

void Solver::SolvePairs(bool last) {
    if (last) SolvePairsPass<true>();
    else SolveLanePairs();
}

template <bool kLast>
PLEXO_ROPE_LANE_PASS void Solver::SolveCollidersPass(int s) {
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    const LaneView pos = PositionView(lanes_.data());
    const LaneView prev = PositionView(lanes_.data() + 3 * kLanes);
    // Before the last substep the lone plane contacts go four at a time; they
    // share no particle with the rest, so the order between the two is free.
    if constexpr (!kLast) SolveLanePlanes();
    const std::size_t count = kLast ? colliderPairs_.size() : otherColliderPairs_.size();
    for (std::size_t q = 0; q < count; ++q) {
        const std::size_t at = kLast ? q : Idx(otherColliderPairs_[q]);
        ColliderCandidate& cc = colliderPairs_[at];
        const std::size_t i = Idx(cc.particle), l = Idx(colliderLanes_[at]);
        const float w = w_[i];
        const LocalShape& now = shapes_[Idx(cc.collider) * stride + Idx(s)];
        Vec3 p = pos.Get(l);
        ShapeHit hit;
        if (cc.type == ShapeType::Plane) {
            hit = {(p - now.p).Dot(now.ay), now.ay};  // the board: most of the list
        } else if (cc.type == ShapeType::Capsule) {
            hit = QueryCapsule(colliders_[Idx(cc.collider)].def, now, p);  // pins, columns
        } else {
            hit = QueryShape(colliders_[Idx(cc.collider)].def, now, p);
        }
        const float sd = hit.distance - radius_[i];
        if constexpr (kLast) {
            cc.lastDistance = sd;
            cc.lastNormal = hit.normal;
        }
        if (sd >= 0.0f || w <= 0.0f) continue;
        const float pen = -sd;
        p += hit.normal * pen;
        // Friction against the collider's own motion at this point.
        const Vec3 was0 = prev.Get(l);
        Vec3 rel = p - was0;
        if (cc.moved) {
            // The point now at p was at `was` on the collider a substep ago.
            const LocalShape& before = shapes_[Idx(cc.collider) * stride + Idx(s - 1)];
            const Vec3 d = p - now.p;
            const Vec3 was = before.p + before.ax * d.Dot(now.ax) + before.ay * d.Dot(now.ay) + before.az * d.Dot(now.az);
            rel = was - was0;
        }
        const Vec3 t = rel - hit.normal * rel.Dot(hit.normal);
        const float tl2 = t.SqrLength();
        if (tl2 >= 1e-24f) {
            const float limit = cc.friction * pen;
            if (tl2 <= limit * limit) {
                p -= t;  // sticks
            } else {
                p -= t * (limit / std::sqrt(tl2));
            }
        }
        pos.Set(l, p);
    }
}

void Solver::SolveColliders(int s, bool last) {
    if (last) SolveCollidersPass<true>(s);
    else SolveCollidersPass<false>(s);
}

PLEXO_ROPE_LANE_PASS void Solver::Substep(int s, float h, bool last) {
    const Vec3 gh = def_.gravity * h;
    const float damp = std::max(0.0f, 1.0f - def_.damping * h);
    const float vmax2 = def_.maxSpeed * def_.maxSpeed;
    const float invH = 1.0f / h;
    // Free particles: velocity from the last substep's outcome (or the step's
    // start), gravity, damping, the speed clamp, then the move; held ones only
    // take their place as the substep's start. Four ropes at a time.
    float* const X = lanes_.data();
    float* const Y = X + kLanes;
    float* const Z = X + 2 * kLanes;
    float* const PX = X + 3 * kLanes;
    float* const PY = X + 4 * kLanes;
    float* const PZ = X + 5 * kLanes;
    const F4 ghx = Splat(gh.x), ghy = Splat(gh.y), ghz = Splat(gh.z), dampV = Splat(damp), hV = Splat(h),
             invHV = Splat(invH), vmax2V = Splat(vmax2), maxSpeedV = Splat(def_.maxSpeed);
    const float* const Vel = laneVel_.data();
    for (const LaneBlock& at : laneBlocks_) {
        const LaneBlock block = at;  // (a copy: see SolveLanePlanes)
        const std::size_t o = Idx(block.base);
        const I4 freeLanes = LaneMask(block.free), heldLanes = LaneMask(block.held);
        const F4 px = Load4(X + o), py = Load4(Y + o), pz = Load4(Z + o);
        const F4 qx = Load4(PX + o), qy = Load4(PY + o), qz = Load4(PZ + o);
        F4 v0x, v0y, v0z;
        if (s == 0) {
            const float* const V = Vel + o / 2;  // (a block's velocities: half its index)
            v0x = Load4(V), v0y = Load4(V + kLanes), v0z = Load4(V + 2 * kLanes);
        } else {
            v0x = (px - qx) * invHV, v0y = (py - qy) * invHV, v0z = (pz - qz) * invHV;
        }
        F4 vx = (v0x + ghx) * dampV, vy = (v0y + ghy) * dampV, vz = (v0z + ghz) * dampV;
        const F4 v2 = vx * vx + vy * vy + vz * vz;
        const I4 fast = (v2 > vmax2V) & freeLanes;
        if (Any(fast)) {
            // (vector square root and division round as the scalar ones do)
            const F4 scale = maxSpeedV / Sqrt4(v2);
            vx = Select(fast, vx * scale, vx);
            vy = Select(fast, vy * scale, vy);
            vz = Select(fast, vz * scale, vz);
        }
        if (block.free == 15) {  // four free particles (most places): nothing to keep
            StorePlace(PX, PY, PZ, o, px, py, pz);
            StorePlace(X, Y, Z, o, px + vx * hV, py + vy * hV, pz + vz * hV);
            continue;
        }
        StorePlace(PX, PY, PZ, o, freeLanes | heldLanes, px, py, pz, qx, qy, qz);
        StorePlace(X, Y, Z, o, freeLanes, px + vx * hV, py + vy * hV, pz + vz * hV, px, py, pz);
    }
    const int stage = s + 1;
    const LaneView pos{X, Y, Z};
    for (std::size_t q = 0; q < stepKinematic_.size(); ++q) {
        const std::int32_t moving = stepKinematic_[q];
        if (moving < 0) {
            pos.Set(Idx(kinematicLanes_[q]), kinematicStill_[q]);
            continue;
        }
        const KinematicParticle& k = kinematic_[Idx(moving)];
        const LocalShape& t = targetShapes_[Idx(k.target) * static_cast<std::size_t>(shapeStride_) + Idx(stage)];
        pos.Set(Idx(kinematicLanes_[q]), Place(t, k.offset));
    }
    SolveDistances();
    if (!laneBends_.empty()) SolveBending();
    if (!soft_.empty()) SolveSoftAttachments(stage, h);
    SolvePairs(last);
    SolveColliders(stage, last);
}

}  // namespace plexo::rope
