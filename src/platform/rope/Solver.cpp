#include "platform/rope/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plexo::rope {

namespace {

constexpr int kSlots = Rope::kSlots;
// The grid never grows past this many cells; a wider spread gets bigger cells.
constexpr long long kMaxCells = 1 << 18;
// Safety factor on how far a particle may travel in a step (broadphase reach).
constexpr float kReachFactor = 1.5f;
// Particles farther than this from the solver's origin are taken as lost, units.
constexpr float kFar = 1e5f;


Quat Nlerp(Quat a, Quat b, float t) {
    if (a.Dot(b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
}

bool SamePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
           a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w;
}

struct ShapeHit {
    float distance;  // surface gap, before the particle radius is taken off
    Vec3 normal;     // solver space, from the collider to the point
};

// Closest-feature query of point x (solver space) against a collider placed at sh.
template <class Shape>
ShapeHit QueryShape(const ColliderDef& c, const Shape& sh, Vec3 x) {
    const Vec3 d = x - sh.p;
    switch (c.type) {
        case ShapeType::Plane:
            return {d.Dot(sh.ay), sh.ay};
        case ShapeType::Capsule: {
            const float cy = std::clamp(d.Dot(sh.ay), -c.halfHeight, c.halfHeight);
            const Vec3 r = d - sh.ay * cy;
            const float len = r.Length();
            return {len - c.radius, len > 1e-9f ? r / len : sh.ax};
        }
        case ShapeType::Box: {
            const Vec3 h = c.halfExtents;
            const Vec3 local{d.Dot(sh.ax), d.Dot(sh.ay), d.Dot(sh.az)};
            const Vec3 cl{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                          std::clamp(local.z, -h.z, h.z)};
            const Vec3 o = local - cl;
            const float len = o.Length();
            if (len > 1e-9f) {
                const Vec3 n = o / len;
                return {len, sh.ax * n.x + sh.ay * n.y + sh.az * n.z};
            }
            // Inside: leave through the nearest face.
            const float fx = h.x - std::fabs(local.x), fy = h.y - std::fabs(local.y), fz = h.z - std::fabs(local.z);
            if (fx <= fy && fx <= fz) return {-fx, local.x < 0 ? -sh.ax : sh.ax};
            if (fy <= fz) return {-fy, local.y < 0 ? -sh.ay : sh.ay};
            return {-fz, local.z < 0 ? -sh.az : sh.az};
        }
    }
    return {1e30f, sh.ay};
}

// Half extents of a collider's bounding box in solver space (planes excluded).
Vec3 ShapeExtent(const ColliderDef& c, Quat q) {
    if (c.type == ShapeType::Capsule) {
        Vec3 axis = q * Vec3{0.0f, c.halfHeight, 0.0f};
        return {std::fabs(axis.x) + c.radius, std::fabs(axis.y) + c.radius, std::fabs(axis.z) + c.radius};
    }
    Vec3 ex = q * Vec3{c.halfExtents.x, 0, 0};
    Vec3 ey = q * Vec3{0, c.halfExtents.y, 0};
    Vec3 ez = q * Vec3{0, 0, c.halfExtents.z};
    return {std::fabs(ex.x) + std::fabs(ey.x) + std::fabs(ez.x), std::fabs(ex.y) + std::fabs(ey.y) + std::fabs(ez.y),
            std::fabs(ex.z) + std::fabs(ey.z) + std::fabs(ez.z)};
}

// A point given in a shape's or target's own space, seen from the solver.
template <class Shape>
inline Vec3 Place(const Shape& sh, Vec3 local) {
    return sh.p + sh.ax * local.x + sh.ay * local.y + sh.az * local.z;
}

inline void HashBytes(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

}  // namespace

Solver::Solver(const SolverDef& def) : def_(def) {
    if (def_.substeps < 1) def_.substeps = 1;
    GrowArrays(std::max(def_.reserveRopes, 1) * kSlots);
    colliders_.reserve(static_cast<std::size_t>(std::max(def_.reserveColliders, 1)));
    ropes_.reserve(static_cast<std::size_t>(std::max(def_.reserveRopes, 1)));
}

Solver::~Solver() = default;

// ------------------------------------------------------------------ settings

void Solver::SetGravity(Vec3 g) {
    def_.gravity = g;
    WakeAll();
}

void Solver::SetSleepThreshold(float t) {
    if (t < def_.sleepThreshold) WakeAll();
    def_.sleepThreshold = t;
}

void Solver::WakeAll() {
    for (auto& r : ropes_) r->Wake();
}

void Solver::SetPose(const Pose& world) {
    pose_ = world;
    if (!poseSet_) prevPose_ = world;  // before the first step there is no motion to spread
}

// ------------------------------------------------------------------ storage

void Solver::GrowArrays(int slots) {
    const std::size_t n = static_cast<std::size_t>(slots);
    if (pos_.size() >= n) return;
    pos_.resize(n);
    prev_.resize(n);
    vel_.resize(n);
    invMass_.resize(n, 0.0f);
    baseInvMass_.resize(n, 0.0f);
    radius_.resize(n, 0.0f);
    filter_.resize(n, 0);
    active_.resize(n, 0);
    awake_.resize(n, 0);
    chainIndex_.resize(n, -1);
    chainArc_.resize(n, 0.0f);
    margin_.resize(n, 0.0f);
    cellOf_.resize(n, 0);
    w_.resize(n, 0.0f);
    fast_.resize(n, 0);
    scratchCount_.resize(n + 1, 0);
}

void Solver::ResetSlot(int slot) {
    const std::size_t s = Idx(slot);
    pos_[s] = prev_[s] = vel_[s] = Vec3{};
    invMass_[s] = baseInvMass_[s] = 0.0f;
    radius_[s] = 0.0f;
    filter_[s] = 0;
    active_[s] = 0;
    awake_[s] = 0;
    chainIndex_[s] = -1;
    chainArc_[s] = 0.0f;
    w_[s] = 0.0f;
}

void Solver::PlaceSpare(int s, int a, int b, float t, std::int32_t filter, const RopeBlueprint& bp) {
    const std::size_t i = Idx(s);
    pos_[i] = Lerp(pos_[Idx(a)], pos_[Idx(b)], t);
    prev_[i] = Lerp(prev_[Idx(a)], prev_[Idx(b)], t);
    vel_[i] = Lerp(vel_[Idx(a)], vel_[Idx(b)], t);
    baseInvMass_[i] = invMass_[i] = bp.particleMass > 0.0f ? 1.0f / bp.particleMass : 0.0f;
    radius_[i] = bp.radius;
    filter_[i] = filter;
    active_[i] = 1;
}

void Solver::DuplicateParticle(int s, int source, const RopeBlueprint& bp) {
    const std::size_t i = Idx(s), j = Idx(source);
    pos_[i] = pos_[j];
    prev_[i] = prev_[j];
    vel_[i] = vel_[j];
    baseInvMass_[i] = invMass_[i] = bp.particleMass > 0.0f ? 1.0f / bp.particleMass : 0.0f;
    radius_[i] = radius_[j];
    filter_[i] = filter_[j];
    active_[i] = 1;
}

// ------------------------------------------------------------------ ropes

Rope& Solver::CreateRope(const RopeBlueprint& bp, std::span<const Vec3> points) {
    const int index = RopeCount();
    const int n = std::clamp(bp.activeCount, 2, kSlots);
    GrowArrays((index + 1) * kSlots);
    std::unique_ptr<Rope> rope(new Rope(*this, index, bp));
    const int base = index * kSlots;
    for (int k = 0; k < kSlots; ++k) ResetSlot(base + k);

    // Length along the points, then even spacing along that polyline.
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += Distance(points[i - 1], points[i]);
    const float spacing = total / static_cast<float>(n - 1);
    std::size_t seg = 0;
    float segStart = 0.0f;
    const float invMass = bp.particleMass > 0.0f ? 1.0f / bp.particleMass : 0.0f;
    for (int k = 0; k < n; ++k) {
        Vec3 p{};
        if (!points.empty()) p = points[0];
        if (points.size() >= 2) {
            const float s = k == n - 1 ? total : spacing * static_cast<float>(k);
            while (seg + 2 < points.size() && segStart + Distance(points[seg], points[seg + 1]) < s) {
                segStart += Distance(points[seg], points[seg + 1]);
                ++seg;
            }
            const float len = Distance(points[seg], points[seg + 1]);
            const float t = len > 0.0f ? std::clamp((s - segStart) / len, 0.0f, 1.0f) : 0.0f;
            p = k == n - 1 ? points.back() : Lerp(points[seg], points[seg + 1], t);
        }
        const std::size_t slot = Idx(base + k);
        pos_[slot] = prev_[slot] = p;
        baseInvMass_[slot] = invMass_[slot] = invMass;
        radius_[slot] = bp.radius;
        filter_[slot] = bp.filter;
        active_[slot] = 1;
    }
    rope->elements_.reserve(kSlots);
    for (int k = 0; k + 1 < n; ++k) rope->elements_.push_back({base + k, base + k + 1, spacing});
    rope->spacing_ = spacing > 1e-4f ? spacing : std::max(bp.radius, 1e-4f);
    ropes_.push_back(std::move(rope));
    topologyDirty_ = true;
    particleContacts_.clear();
    colliderContacts_.clear();
    return *ropes_.back();
}

void Solver::DestroyRope(Rope& rope) {
    const int idx = rope.Index();
    if (idx < 0 || idx >= RopeCount() || ropes_[static_cast<std::size_t>(idx)].get() != &rope) return;
    ropes_.erase(ropes_.begin() + idx);
    const int count = RopeCount();
    for (int s = idx * kSlots; s < count * kSlots; ++s) {
        const std::size_t d = Idx(s), from = Idx(s + kSlots);
        pos_[d] = pos_[from];
        prev_[d] = prev_[from];
        vel_[d] = vel_[from];
        invMass_[d] = invMass_[from];
        baseInvMass_[d] = baseInvMass_[from];
        radius_[d] = radius_[from];
        filter_[d] = filter_[from];
        active_[d] = active_[from];
    }
    for (int s = count * kSlots; s < (count + 1) * kSlots; ++s) ResetSlot(s);
    for (int i = idx; i < count; ++i) {
        Rope& r = *ropes_[static_cast<std::size_t>(i)];
        r.index_ = i;
        for (Element& e : r.elements_) {
            e.a -= kSlots;
            e.b -= kSlots;
        }
    }
    topologyDirty_ = true;
    particleContacts_.clear();
    colliderContacts_.clear();
}

void Solver::ClearRopes() {
    for (int s = 0; s < SlotCount(); ++s) ResetSlot(s);
    ropes_.clear();
    topologyDirty_ = true;
    particleContacts_.clear();
    colliderContacts_.clear();
    pairs_.clear();
    colliderPairs_.clear();
}

Rope* Solver::RopeOfSlot(int slot) {
    if (!Valid(slot)) return nullptr;
    return ropes_[static_cast<std::size_t>(slot / kSlots)].get();
}

const Rope* Solver::RopeOfSlot(int slot) const {
    if (!Valid(slot)) return nullptr;
    return ropes_[static_cast<std::size_t>(slot / kSlots)].get();
}

void Solver::SetPosition(int slot, Vec3 p) {
    if (slot < 0 || slot >= SlotCount()) return;
    if (!std::isfinite(p.x + p.y + p.z)) return;  // a bad position leaves the particle where it is
    const std::size_t s = Idx(slot);
    pos_[s] = prev_[s] = p;
    vel_[s] = Vec3{};
    ropes_[static_cast<std::size_t>(slot / kSlots)]->Wake();
}

// ------------------------------------------------------------------ colliders, targets

ColliderId Solver::AddCollider(const ColliderDef& def) {
    std::size_t id = 0;
    while (id < colliders_.size() && colliders_[id].used) ++id;
    if (id == colliders_.size()) colliders_.push_back({});
    ColliderSlot& c = colliders_[id];
    c.def = def;
    c.prevWorld = def.pose;
    c.used = true;
    c.moved = false;
    contactsStale_ = true;
    if (def.enabled) WakeAll();
    return static_cast<ColliderId>(id);
}

void Solver::RemoveCollider(ColliderId id) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    ColliderSlot& c = colliders_[static_cast<std::size_t>(id)];
    if (c.used && c.def.enabled) WakeAll();
    contactsStale_ = true;
    c.used = false;
    c.def.enabled = false;
}

void Solver::SetColliderPose(ColliderId id, const Pose& world, bool teleport) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    ColliderSlot& c = colliders_[static_cast<std::size_t>(id)];
    c.def.pose = world;
    if (teleport) {
        c.prevWorld = world;
        contactsStale_ = true;
        if (c.def.enabled) WakeAll();
    }
}

void Solver::SetColliderEnabled(ColliderId id, bool enabled) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    ColliderSlot& c = colliders_[static_cast<std::size_t>(id)];
    if (c.def.enabled == enabled) return;
    if (enabled) c.prevWorld = c.def.pose;  // it appears where it is, without sweeping
    c.def.enabled = enabled;
    contactsStale_ = true;
    WakeAll();  // what rested on it may now fall, what it appears in must move away
}

void Solver::SetColliderFilter(ColliderId id, std::int32_t filter) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    colliders_[static_cast<std::size_t>(id)].def.filter = filter;
    contactsStale_ = true;
}

TargetId Solver::AddTarget(const Pose& world) {
    std::size_t id = 0;
    while (id < targets_.size() && targets_[id].used) ++id;
    if (id == targets_.size()) targets_.push_back({});
    targets_[id] = {world, world, true, false};
    return static_cast<TargetId>(id);
}

void Solver::SetTargetPose(TargetId id, const Pose& world, bool teleport) {
    if (id < 0 || id >= static_cast<int>(targets_.size())) return;
    TargetSlot& t = targets_[static_cast<std::size_t>(id)];
    t.pose = world;
    if (teleport) {
        // No sweep, but what hangs on it jumps along.
        t.prevPose = world;
        contactsStale_ = true;
        for (auto& r : ropes_)
            for (int g = 0; g < r->AttachmentCount(); ++g)
                if (r->AttachmentTarget(g) == id) r->Wake();
    }
}

void Solver::RemoveTarget(TargetId id) {
    if (id < 0 || id >= static_cast<int>(targets_.size())) return;
    for (auto& r : ropes_)
        for (int g = 0; g < r->AttachmentCount(); ++g)
            if (r->AttachmentTarget(g) == id) r->Detach(g);
    targets_[static_cast<std::size_t>(id)].used = false;
}

// ------------------------------------------------------------------ handlers

int Solver::OnParticleContacts(ParticleContactHandler h) {
    particleHandlers_.emplace_back(nextHandle_, std::move(h));
    return nextHandle_++;
}

int Solver::OnColliderContacts(ColliderContactHandler h) {
    colliderHandlers_.emplace_back(nextHandle_, std::move(h));
    return nextHandle_++;
}

void Solver::RemoveHandler(int handle) {
    std::erase_if(particleHandlers_, [&](const auto& e) { return e.first == handle; });
    std::erase_if(colliderHandlers_, [&](const auto& e) { return e.first == handle; });
}

// ------------------------------------------------------------------ topology

void Solver::RebuildConstraintsIfDirty() {
    if (!topologyDirty_) return;
    distances_.clear();
    bends_.clear();
    kinematic_.clear();
    soft_.clear();
    ropeDistanceRange_.assign(ropes_.size(), {0, 0});
    ropeBendRange_.assign(ropes_.size(), {0, 0});
    ropeFriction_.assign(ropes_.size(), 0.0f);
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        Rope& rope = *ropes_[r];
        const RopeBlueprint& bp = rope.blueprint_;
        ropeFriction_[r] = bp.friction;
        const int base = rope.FirstSlot();
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t s = Idx(base + k);
            chainIndex_[s] = -1;
            chainArc_[s] = 0.0f;
            invMass_[s] = active_[s] ? baseInvMass_[s] : 0.0f;
        }
        const int d0 = static_cast<int>(distances_.size());
        int idx = 0;
        float arc = 0.0f;
        for (const Element& e : rope.elements_) {
            distances_.push_back({e.a, e.b, e.restLength, bp.stretchCompliance});
            if (chainIndex_[Idx(e.a)] < 0) {
                chainIndex_[Idx(e.a)] = idx;
                chainArc_[Idx(e.a)] = arc;
            }
            ++idx;
            arc += e.restLength;
            chainIndex_[Idx(e.b)] = idx;
            chainArc_[Idx(e.b)] = arc;
        }
        ropeDistanceRange_[r] = {d0, static_cast<int>(distances_.size())};
        const int b0 = static_cast<int>(bends_.size());
        if (bp.bending) {
            for (std::size_t k = 0; k + 1 < rope.elements_.size(); ++k) {
                const Element& e = rope.elements_[k];
                const Element& f = rope.elements_[k + 1];
                if (e.b == f.a) bends_.push_back({e.a, e.b, f.b, bp.bendCompliance});
            }
        }
        ropeBendRange_[r] = {b0, static_cast<int>(bends_.size())};
        for (std::size_t g = 0; g < rope.attachments_.size(); ++g) {
            const Rope::Attachment& at = rope.attachments_[g];
            if (at.target == kNone) continue;
            const AttachmentGroupDef& def = bp.attachments[g];
            for (std::size_t j = 0; j < def.particles.size() && j < at.offsets.size(); ++j) {
                const int k = def.particles[j];
                if (k < 0 || k >= kSlots || !active_[Idx(base + k)]) continue;
                if (def.kinematic) {
                    invMass_[Idx(base + k)] = 0.0f;
                    kinematic_.push_back({base + k, at.target, at.offsets[j]});
                } else {
                    soft_.push_back({base + k, at.target, at.offsets[j], def.compliance});
                }
            }
        }
    }
    carried_.assign(distances_.size(), 0.0f);
    topologyDirty_ = false;
    contactsStale_ = true;
}

// ------------------------------------------------------------------ step

template <class Shape>
static void FillShapes(Shape* out, const Pose& b, const Pose& e, int n, bool moved) {
    auto make = [](Vec3 p, Quat q) {
        return Shape{p, q, q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    };
    if (!moved) {
        const Shape still = make(e.position, e.rotation);
        for (int s = 0; s <= n; ++s) out[s] = still;
        return;
    }
    const Quat& qb = b.rotation;
    const Quat& qe = e.rotation;
    if (qb.x == qe.x && qb.y == qe.y && qb.z == qe.z && qb.w == qe.w) {
        // Sliding without turning (a dragged pin): only the position moves.
        Shape still = make(e.position, e.rotation);
        for (int s = 0; s <= n; ++s) {
            still.p = Lerp(b.position, e.position, static_cast<float>(s) / static_cast<float>(n));
            out[s] = still;
        }
        return;
    }
    for (int s = 0; s <= n; ++s) {
        const float a = static_cast<float>(s) / static_cast<float>(n);
        out[s] = make(Lerp(b.position, e.position, a), Nlerp(b.rotation, e.rotation, a));
    }
}

void Solver::PrepareMotion(int n) {
    shapeStride_ = n + 1;
    const Pose invPrev = prevPose_.Inverse();
    const Pose invCur = pose_.Inverse();
    targetShapes_.resize(targets_.size() * static_cast<std::size_t>(shapeStride_));
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        TargetSlot& ts = targets_[t];
        if (!ts.used) continue;
        const Pose b = invPrev * ts.prevPose;
        const Pose e = invCur * ts.pose;
        ts.moved = !SamePose(b, e);
        FillShapes(&targetShapes_[t * static_cast<std::size_t>(shapeStride_)], b, e, n, ts.moved);
    }
    shapes_.resize(colliders_.size() * static_cast<std::size_t>(shapeStride_));
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        ColliderSlot& cs = colliders_[c];
        if (!cs.used || !cs.def.enabled) continue;
        const Pose b = invPrev * cs.prevWorld;
        const Pose e = invCur * cs.def.pose;
        cs.moved = !SamePose(b, e);
        FillShapes(&shapes_[c * static_cast<std::size_t>(shapeStride_)], b, e, n, cs.moved);
    }
}

void Solver::UpdateSleepFlags() {
    for (auto& rp : ropes_) {
        Rope& r = *rp;
        for (const auto& at : r.attachments_)
            if (at.target != kNone && targets_[static_cast<std::size_t>(at.target)].moved) r.wakeRequested_ = true;
        if (r.wakeRequested_) {
            r.asleep_ = false;
            r.calmSteps_ = 0;
            r.restless_ = true;
            r.wakeRequested_ = false;
        }
    }
    awakeRopes_.clear();
    activeList_.clear();
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        const bool awake = !ropes_[r]->asleep_;
        if (awake) awakeRopes_.push_back(static_cast<std::int32_t>(r));
        const int base = static_cast<int>(r) * kSlots;
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t s = Idx(base + k);
            awake_[s] = awake ? 1 : 0;
            w_[s] = awake ? invMass_[s] : 0.0f;
            if (active_[s]) activeList_.push_back(base + k);
        }
    }
}

void Solver::BringBackLostParticles() {
    auto lost = [](Vec3 p) {
        return !std::isfinite(p.x + p.y + p.z) || std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) > kFar;
    };
    for (int slot = 0; slot < SlotCount(); ++slot) {
        const std::size_t s = Idx(slot);
        if (!active_[s] || (!lost(pos_[s]) && std::isfinite(vel_[s].x + vel_[s].y + vel_[s].z))) continue;
        // A particle thrown out of the world (a blow-up) goes back to where it
        // last was, at rest, instead of taking the broadphase down with it.
        pos_[s] = lost(prev_[s]) ? Vec3{} : prev_[s];
        prev_[s] = pos_[s];
        vel_[s] = Vec3{};
        ropes_[Idx(slot / kSlots)]->Wake();
    }
}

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
    auto consider = [&](int s, std::size_t c, Vec3 lo, Vec3 hi) {
        const std::size_t i = Idx(s);
        const float reach = radius_[i] + margin_[i];
        const Vec3 p = pos_[i];
        if (p.x + reach < lo.x || p.x - reach > hi.x || p.y + reach < lo.y || p.y - reach > hi.y ||
            p.z + reach < lo.z || p.z - reach > hi.z)
            return;
        if (!FiltersCollide(filter_[i], colliders_[c].def.filter)) return;
        if (own != kNone && HoldsTarget(s / kSlots, own)) return;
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
    awakeRopes_.clear();
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        const bool awake = !ropes_[r]->asleep_;
        if (awake) awakeRopes_.push_back(static_cast<std::int32_t>(r));
        const int base = static_cast<int>(r) * kSlots;
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t s = Idx(base + k);
            awake_[s] = awake ? 1 : 0;
            w_[s] = awake ? invMass_[s] : 0.0f;
        }
    }
}

void Solver::BuildSolveOrder(float h) {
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
            stepDistances_.push_back(
                {c.a, c.b, c.rest, c.rest > 0.0f ? 1.0f / c.rest : 0.0f, def_.relaxation / denom, wa, wb, k});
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
        float& carried = carried_[Idx(c.index)];
        const Vec3 d = pos_[b] - pos_[a];
        const float d2 = d.SqrLength();
        // Near its rest length (nearly always), 1/len comes from one Newton step
        // off 1/rest: no square root, no division, and exact at rest, so the
        // constraint still settles where it should. Far from it, the exact form.
        const float q = d2 * c.invRest * c.invRest;
        float inv;
        if (q > 0.8f && q < 1.25f) {
            inv = c.invRest * (1.5f - 0.5f * q);
        } else {
            if (d2 < 1e-18f) continue;
            inv = 1.0f / std::sqrt(d2);
        }
        const float dl = c.k * (1.0f - c.rest * inv);
        pos_[a] += d * (dl * c.wa);
        pos_[b] -= d * (dl * c.wb);
        carried += dl;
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

void Solver::SolvePairs(bool last) {
    for (PairCandidate& p : pairs_) {
        const std::size_t a = Idx(p.a), b = Idx(p.b);
        const float wa = w_[a], wb = w_[b];
        const float wsum = wa + wb;
        if (wsum <= 0.0f && !last) continue;
        const Vec3 d = pos_[a] - pos_[b];
        const float d2 = d.SqrLength();
        const float rs = p.rsum;
        if (d2 >= rs * rs) {
            if (last) {
                const float len = std::sqrt(d2);
                p.lastDistance = len - rs;
                p.lastNormal = len > 1e-9f ? d / len : Vec3{0, 1, 0};
            }
            continue;
        }
        const float len = std::sqrt(d2);
        const Vec3 n = len > 1e-9f ? d / len : Vec3{0, 1, 0};
        const float pen = rs - len;  // > 0
        if (last) {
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

void Solver::SolveColliders(int s, bool last) {
    const std::size_t stride = static_cast<std::size_t>(shapeStride_);
    for (ColliderCandidate& cc : colliderPairs_) {
        const std::size_t i = Idx(cc.particle);
        const float w = w_[i];
        if (w <= 0.0f && !last) continue;
        const LocalShape& now = shapes_[Idx(cc.collider) * stride + Idx(s)];
        ShapeHit hit;
        if (cc.type == ShapeType::Plane) {
            hit = {(pos_[i] - now.p).Dot(now.ay), now.ay};  // the board: most of the list
        } else {
            hit = QueryShape(colliders_[Idx(cc.collider)].def, now, pos_[i]);
        }
        const float sd = hit.distance - radius_[i];
        if (last) {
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

void Solver::Substep(int s, float h, bool last) {
    const Vec3 gh = def_.gravity * h;
    const float damp = std::max(0.0f, 1.0f - def_.damping * h);
    const float vmax2 = def_.maxSpeed * def_.maxSpeed;
    const float invH = 1.0f / h;
    for (int slot : stepActive_) {
        const std::size_t i = Idx(slot);
        if (s > 0) vel_[i] = (pos_[i] - prev_[i]) * invH;  // the last substep's outcome
        prev_[i] = pos_[i];
        if (w_[i] <= 0.0f) continue;
        Vec3 v = (vel_[i] + gh) * damp;
        const float v2 = v.SqrLength();
        if (v2 > vmax2) v *= def_.maxSpeed / std::sqrt(v2);
        vel_[i] = v;
        pos_[i] += v * h;
    }
    const int stage = s + 1;
    for (const KinematicParticle& k : kinematic_) {
        const std::size_t i = Idx(k.slot);
        if (!awake_[i]) continue;
        const LocalShape& t = targetShapes_[Idx(k.target) * static_cast<std::size_t>(shapeStride_) + Idx(stage)];
        pos_[i] = Place(t, k.offset);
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

void Solver::FinishStep(float /*dt*/) {
    for (int r : awakeRopes_) {
        Rope& rope = *ropes_[Idx(r)];
        const int base = r * kSlots;
        // The liveliest particle decides: a swinging end must not be frozen
        // because the rest of the rope near its pin hardly moves.
        float e = 0.0f;
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t i = Idx(base + k);
            if (!active_[i] || invMass_[i] <= 0.0f) continue;
            e = std::max(e, 0.5f * vel_[i].SqrLength());
        }
        rope.restless_ = e >= def_.sleepThreshold;
        rope.calmSteps_ = rope.restless_ ? 0 : rope.calmSteps_ + 1;
        if (rope.calmSteps_ >= def_.sleepSteps) {
            rope.asleep_ = true;
            for (int k = 0; k < kSlots; ++k) vel_[Idx(base + k)] = Vec3{};
        }
    }
    for (const PairCandidate& p : pairs_) {
        if (p.lastDistance >= 1e-4f) continue;
        Rope& ra = *ropes_[Idx(p.a / kSlots)];
        Rope& rb = *ropes_[Idx(p.b / kSlots)];
        if (ra.asleep_ && !rb.asleep_ && rb.restless_) ra.wakeRequested_ = true;
        if (rb.asleep_ && !ra.asleep_ && ra.restless_) rb.wakeRequested_ = true;
    }
    prevPose_ = pose_;
    for (TargetSlot& t : targets_) t.prevPose = t.pose;
    for (ColliderSlot& c : colliders_) c.prevWorld = c.def.pose;
    stats_.awakeRopes = static_cast<int>(awakeRopes_.size());
}

void Solver::Report() {
    // Beyond the contact margin a pair may not be a candidate at all, so the
    // lists stop there: what they hold is then complete.
    const float limit = std::min(def_.reportDistance, def_.contactMargin);
    particleContacts_.clear();
    for (const PairCandidate& p : pairs_)
        if (p.lastDistance < limit)
            particleContacts_.push_back({p.a, p.b, p.lastDistance, p.lastNormal});
    colliderContacts_.clear();
    for (const ColliderCandidate& c : colliderPairs_)
        if (c.lastDistance < limit)
            colliderContacts_.push_back(
                {c.particle, c.collider, colliders_[Idx(c.collider)].def.filter, c.lastDistance, c.lastNormal});
}

void Solver::Step(float dt) {
    if (!(dt > 0.0f)) return;
    const int n = std::max(def_.substeps, 1);
    const float h = dt / static_cast<float>(n);
    if (!poseSet_) {
        prevPose_ = pose_;
        poseSet_ = true;
    }
    BringBackLostParticles();
    for (auto& r : ropes_) {
        if (!r->placing_) continue;
        r->placing_ = false;
        if (!r->blueprint_.restFromPlacement || r->elements_.empty()) continue;
        for (Element& e : r->elements_) e.restLength = Distance(pos_[Idx(e.a)], pos_[Idx(e.b)]);
        const float mean = r->RestLength() / static_cast<float>(r->ElementCount());
        if (mean > 1e-4f) r->spacing_ = mean;
        topologyDirty_ = true;
    }
    const bool topologyChanged = topologyDirty_;
    RebuildConstraintsIfDirty();
    PrepareMotion(n);
    UpdateSleepFlags();
    bool moved = pose_.position != prevPose_.position || !SamePose(pose_, prevPose_);
    for (const TargetSlot& t : targets_) moved = moved || (t.used && t.moved);
    for (const ColliderSlot& c : colliders_) moved = moved || (c.used && c.def.enabled && c.moved);
    if (awakeRopes_.empty() && !moved && !topologyChanged && !contactsStale_) {
        // A sleeping board where nothing moved: last step's contacts still hold.
        FinishStep(dt);
        Report();
        RaiseHandlers();
        return;
    }
    BuildBroadphase(dt);
    PropagateWake();
    BuildSolveOrder(h);
    for (int s = 0; s < n; ++s) Substep(s, h, s == n - 1);
    FinishStep(dt);
    Report();
    contactsStale_ = false;
    RaiseHandlers();
}

void Solver::RaiseHandlers() {
    const std::span<const ParticleContact> pc = particleContacts_;
    const std::span<const ColliderContact> cc = colliderContacts_;
    for (std::size_t k = 0; k < particleHandlers_.size(); ++k) particleHandlers_[k].second(*this, pc);
    for (std::size_t k = 0; k < colliderHandlers_.size(); ++k) colliderHandlers_[k].second(*this, cc);
}

// ------------------------------------------------------------------ inspection

std::uint64_t Solver::StateHash() const {
    std::uint64_t h = 1469598103934665603ull;
    const int count = RopeCount();
    HashBytes(h, &count, sizeof count);
    for (int s = 0; s < SlotCount(); ++s) {
        const std::size_t i = Idx(s);
        HashBytes(h, &active_[i], 1);
        if (!active_[i]) continue;
        HashBytes(h, &pos_[i], sizeof(Vec3));
        HashBytes(h, &prev_[i], sizeof(Vec3));
        HashBytes(h, &vel_[i], sizeof(Vec3));
        HashBytes(h, &invMass_[i], sizeof(float));
        HashBytes(h, &filter_[i], sizeof(std::int32_t));
    }
    for (const auto& r : ropes_) {
        for (const Element& e : r->elements_) HashBytes(h, &e, sizeof e);
        const std::uint8_t asleep = r->asleep_ ? 1 : 0;
        HashBytes(h, &asleep, 1);
    }
    return h;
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
