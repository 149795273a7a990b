/*
 * Simulates the ropes as particles in flat arrays, rope r owning the block of kSlots entries that
 * starts at r * kSlots. Calls between steps only change poses, definitions and topology and raise
 * stale flags or wake requests; Step settles these in a fixed order, rebuilding constraints,
 * preparing collider and target motion and updating sleep before it finds contacts and runs the
 * substeps. FinishStep then judges which ropes rest and makes the current poses the previous ones,
 * from which the next step measures motion. When everything sleeps and nothing has changed, Step
 * skips the solving and reports the kept contacts again.
 */
#include "platform/rope/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rope/SolverDetail.h"

namespace plexo::rope {

using namespace detail;

Solver::Solver(const SolverDef& def) : def_(def) {
    if (def_.substeps < 1) def_.substeps = 1;
    // There is room for at least one rope whatever the definition asks, and CreateRope grows the
    // arrays when it needs more.
    GrowArrays(std::max(def_.reserveRopes, 1) * kSlots);
    colliders_.reserve(static_cast<std::size_t>(std::max(def_.reserveColliders, 1)));
    ropes_.reserve(static_cast<std::size_t>(std::max(def_.reserveRopes, 1)));
    ropeTouched_.reserve(static_cast<std::size_t>(std::max(def_.reserveRopes, 1)));
    solveOrderRopes_.reserve(static_cast<std::size_t>(std::max(def_.reserveRopes, 1)));
}

Solver::~Solver() = default;

// ------------------------------------------------------------------ settings

void Solver::SetGravity(Vec3 g) {
    def_.gravity = g;
    // A sleeping rope has zero working inverse mass and would not feel the new gravity until
    // something else woke it.
    WakeAll();
}

void Solver::SetSleepThreshold(float t) {
    // Compared before the old value is overwritten. Only a stricter threshold wakes the ropes,
    // since one that counted as calm under the looser limit may not be calm under the new one.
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
    // The arrays never shrink. Growing keeps the contents, and elements name particles by index,
    // so a reallocation does not break them.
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
    w_.resize(n, 0.0f);
    fast_.resize(n, 0);
    scratchCount_.resize(n + 1, 0);
    // Candidate lists: room for a couple per particle up front, so steps rarely
    // need to grow them (none once warmed up).
    grid_.Reserve(n);
    staticGrid_.Reserve(n);
    wideGrid_.Reserve(n);
    widePairs_.reserve(8 * n);
    for (auto* v : {&wideList_}) v->reserve(n);
    widePos_.reserve(n);
    kinematicStill_.reserve(n);
    wideReach_.reserve(n);
    wideMargin_.resize(n, 0.0f);
    for (auto* v : {&pairs_, &stepPairs_, &staticPairs_, &sortedPairs_}) v->reserve(2 * n);
    for (auto* v : {&colliderPairs_, &stepColliderPairs_, &staticColliderPairs_}) v->reserve(2 * n);
    for (auto* v : {&livePairs_, &liveColliderPairs_}) v->reserve(2 * n);
    for (auto* v : {&activeList_, &fastList_, &slowList_, &staticList_, &stepActive_, &stepFree_, &stepHeld_,
                    &stepKinematic_})
        v->reserve(n);
    scratch_.reserve(4 * n);
}

void Solver::ResetSlot(int slot) {
    const std::size_t s = Idx(slot);
    // Gives the slot the same values GrowArrays gives a new one, so a reused slot starts like a
    // fresh one.
    pos_[s] = prev_[s] = vel_[s] = Vec3{};
    invMass_[s] = baseInvMass_[s] = 0.0f;
    radius_[s] = 0.0f;
    filter_[s] = 0;
    active_[s] = 0;
    awake_[s] = 0;
    chainIndex_[s] = -1;
    chainArc_[s] = 0.0f;
    w_[s] = 0.0f;
    margin_[s] = 0.0f;
    fast_[s] = 0;
}

void Solver::PlaceSpare(int s, int a, int b, float t, std::int32_t filter, const RopeBlueprint& bp) {
    const std::size_t i = Idx(s);
    // Position, previous position and velocity are all blended with the same t (0 at a, 1 at b),
    // so a particle spooled into a moving rope travels with its neighbours instead of starting at
    // rest.
    pos_[i] = Lerp(pos_[Idx(a)], pos_[Idx(b)], t);
    prev_[i] = Lerp(prev_[Idx(a)], prev_[Idx(b)], t);
    vel_[i] = Lerp(vel_[Idx(a)], vel_[Idx(b)], t);
    // A mass of 0.1 kg gives 10; a mass of zero or less gives 0, which makes the particle
    // immovable.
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
    // The source may be held (inverse mass 0 now); the copy is free and as heavy.
    baseInvMass_[i] = invMass_[i] = baseInvMass_[j] > 0.0f ? baseInvMass_[j]
                                   : bp.particleMass > 0.0f ? 1.0f / bp.particleMass
                                                            : 0.0f;
    radius_[i] = radius_[j];
    filter_[i] = filter_[j];
    active_[i] = 1;
}

// ------------------------------------------------------------------ ropes

Rope& Solver::CreateRope(const RopeBlueprint& bp, std::span<const Vec3> points) {
    const int index = RopeCount();
    // At least two particles, so there is an element to make and the division by n - 1 below is
    // defined.
    const int n = std::clamp(bp.activeCount, 2, kSlots);
    GrowArrays((index + 1) * kSlots);
    // Plain new, because the constructor is private and open to Solver only as a friend;
    // std::make_unique could not call it.
    std::unique_ptr<Rope> rope(new Rope(*this, index, bp));
    const int base = index * kSlots;
    for (int k = 0; k < kSlots; ++k) ResetSlot(base + k);

    // Length along the points, then even spacing along that polyline.
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += Distance(points[i - 1], points[i]);
    // A path 2.6 units long with 27 particles has 26 gaps of 0.1. Fewer than two points give a
    // spacing of 0, with the particles all in one place.
    const float spacing = total / static_cast<float>(n - 1);
    std::size_t seg = 0;
    float segStart = 0.0f;
    auto inverse = [](float m) { return m > 0.0f ? 1.0f / m : 0.0f; };
    for (int k = 0; k < n; ++k) {
        const float invMass = inverse(static_cast<std::size_t>(k) < bp.masses.size()
                                          ? bp.masses[static_cast<std::size_t>(k)]
                                          : bp.particleMass);
        Vec3 p{};
        if (!points.empty()) p = points[0];
        if (points.size() >= 2) {
            // The last particle takes the total itself, since the multiplied spacing may miss it
            // by rounding.
            const float s = k == n - 1 ? total : spacing * static_cast<float>(k);
            // s only grows from particle to particle, so the segment search carries on where it
            // stopped. The bound keeps points[seg + 1] inside the list.
            while (seg + 2 < points.size() && segStart + Distance(points[seg], points[seg + 1]) < s) {
                segStart += Distance(points[seg], points[seg + 1]);
                ++seg;
            }
            const float len = Distance(points[seg], points[seg + 1]);
            // With points at 0, 1 and 3 on a line and four particles, particle 2 has s = 2: the
            // search stops at the second segment, which starts at 1 and is 2 long, so t = 0.5 and
            // the particle lands at 2.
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
    // Points that coincide would give a spacing near 0, and Grow would then use up its spares on
    // the slightest lengthening; the radius stands in instead.
    rope->spacing_ = spacing > 1e-4f ? spacing : std::max(bp.radius, 1e-4f);
    ropes_.push_back(std::move(rope));
    topologyDirty_ = true;
    rebuildAll_ = true;
    staticStale_ = true;
    particleContacts_.clear();
    colliderContacts_.clear();
    return *ropes_.back();
}

void Solver::DestroyRope(Rope& rope) {
    const int idx = rope.Index();
    // Both the index and the address must match, so a rope that belongs to another solver is left
    // alone.
    if (idx < 0 || idx >= RopeCount() || ropes_[static_cast<std::size_t>(idx)].get() != &rope) return;
    // This deletes the Rope, so the parameter must not be used from here on; its index was taken
    // beforehand.
    ropes_.erase(ropes_.begin() + idx);
    const int count = RopeCount();
    // Closes the gap by moving each later block down by one. Destroying rope 1 of 3 copies slots
    // 74 to 110 onto 37 to 73. Going upwards, a slot is read before it is overwritten.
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
    // The last block still holds the values just copied down and must not look occupied.
    for (int s = count * kSlots; s < (count + 1) * kSlots; ++s) ResetSlot(s);
    for (int i = idx; i < count; ++i) {
        Rope& r = *ropes_[static_cast<std::size_t>(i)];
        r.index_ = i;
        // Elements store absolute slots, so they have to shift together with the particles they
        // join.
        for (Element& e : r.elements_) {
            e.a -= kSlots;
            e.b -= kSlots;
        }
    }
    topologyDirty_ = true;
    // Chain indices, awake flags and working inverse masses were not moved above; a full rebuild
    // makes the next step write them again for each rope.
    rebuildAll_ = true;
    staticStale_ = true;
    // Reported contacts name particles by slot, and those numbers may now belong to another rope.
    particleContacts_.clear();
    colliderContacts_.clear();
}

void Solver::ClearRopes() {
    // Everything the ropes left behind goes with them, down to the caches of
    // the last steps: the next ropes then step exactly as in a solver that
    // never held any (a level plays the same whatever came before it).
    for (int s = 0; s < static_cast<int>(pos_.size()); ++s) ResetSlot(s);
    // References returned by CreateRope end here. Colliders, targets, poses and handlers stay.
    ropes_.clear();
    wideValid_ = false;
    topologyDirty_ = true;
    rebuildAll_ = true;
    staticStale_ = true;
    contactsStale_ = true;
    activeListStale_ = true;
    awakeShownStale_ = true;
    solveOrderValid_ = false;
    lanePlanesKey_.clear();
    lanePairsKey_.clear();
    solveOrderH_ = 0.0f;
    particleContacts_.clear();
    colliderContacts_.clear();
    for (auto* v : {&pairs_, &inspectPairs_, &stepPairs_, &staticPairs_}) v->clear();
    for (auto* v : {&colliderPairs_, &staticColliderPairs_, &stepColliderPairs_}) v->clear();
    for (auto* v : {&livePairs_, &liveColliderPairs_, &activeList_, &fastList_, &awakeRopes_, &slowList_,
                    &staticList_, &stepActive_, &stepFree_, &stepHeld_, &stepKinematic_, &solveOrderRopes_})
        v->clear();
    distances_.clear();
    carried_.clear();
    bends_.clear();
    stepDistances_.clear();
    stepBends_.clear();
    kinematic_.clear();
    soft_.clear();
    ropeDistanceRange_.clear();
    ropeBendRange_.clear();
    ropeKinematicRange_.clear();
    ropeFriction_.clear();
    ropeReach_.clear();
    ropeTouched_.clear();
    awakeShown_.clear();
    tiedInside_.clear();
    staticRopes_.clear();
    staticColliders_.clear();
    gridReach_ = 0.05f;
    gridRadiusMax_ = 0.0f;
    staticReach_ = staticRadius_ = 0.0f;
    staticLo_ = staticHi_ = gridLo_ = gridHi_ = Vec3{};
    // The shape lists are emptied just below, so nothing may still claim to have a usable entry in
    // them.
    for (ColliderSlot& c : colliders_) c.shapeKept = c.moved = false;
    for (TargetSlot& t : targets_) t.shapeKept = t.moved = false;
    shapes_.clear();
    targetShapes_.clear();
    stats_ = {};
}

void Solver::PlaceAt(const Pose& world) {
    // Setting both poses makes the jump no motion at all, whereas SetPose after the first step
    // leaves the previous pose behind and the ropes feel the move.
    pose_ = prevPose_ = world;
    poseSet_ = true;
}

Rope* Solver::RopeOfSlot(int slot) {
    if (!Valid(slot)) return nullptr;
    // Integer division by the block size finds the owner: slot 80 belongs to rope 2, whose block
    // is 74 to 110.
    return ropes_[static_cast<std::size_t>(slot / kSlots)].get();
}

const Rope* Solver::RopeOfSlot(int slot) const {
    if (!Valid(slot)) return nullptr;
    return ropes_[static_cast<std::size_t>(slot / kSlots)].get();
}

void Solver::SetPosition(int slot, Vec3 p) {
    if (slot < 0 || slot >= SlotCount()) return;
    // A NaN or an infinity in one coordinate carries into the sum, so a single test covers all
    // three.
    if (!std::isfinite(p.x + p.y + p.z)) return;  // a bad position leaves the particle where it is
    const std::size_t s = Idx(slot);
    // The previous position moves too, as it is the place BringBackLostParticles returns a lost
    // particle to.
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
    // Starts with equal poses, so the first step does not sweep the collider in from elsewhere.
    c.prevWorld = def.pose;
    c.used = true;
    c.moved = false;
    // The id may have been used before, and the shapes kept under it belong to the former
    // collider.
    c.shapeKept = false;
    contactsStale_ = true;
    staticStale_ = true;
    if (def.enabled) WakeAll();
    return static_cast<ColliderId>(id);
}

void Solver::RemoveCollider(ColliderId id) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    ColliderSlot& c = colliders_[static_cast<std::size_t>(id)];
    // Must be asked before the flags are cleared below. A disabled collider held nothing up, so
    // removing it wakes no rope.
    if (c.used && c.def.enabled) WakeAll();
    contactsStale_ = true;
    staticStale_ = true;
    c.used = false;
    c.def.enabled = false;
    // Free slots at the end go, so the same colliders added in the same order
    // take the same ids and the same list whatever was removed before.
    while (!colliders_.empty() && !colliders_.back().used) colliders_.pop_back();
}

void Solver::SetColliderPose(ColliderId id, const Pose& world, bool teleport) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    ColliderSlot& c = colliders_[static_cast<std::size_t>(id)];
    // Without teleport the previous pose stays behind, and the next step sweeps the collider from
    // there to here. Several calls between two steps merge into one sweep.
    c.def.pose = world;
    if (teleport) {
        c.prevWorld = world;
        contactsStale_ = true;
        staticStale_ = true;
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
    staticStale_ = true;
    WakeAll();  // what rested on it may now fall, what it appears in must move away
}

void Solver::SetColliderFilter(ColliderId id, std::int32_t filter) {
    if (id < 0 || id >= static_cast<int>(colliders_.size())) return;
    colliders_[static_cast<std::size_t>(id)].def.filter = filter;
    // Keeps the next Step from taking its short way, so the contacts are searched again under the
    // new filter.
    contactsStale_ = true;
    staticStale_ = true;
}

TargetId Solver::AddTarget(const Pose& world) {
    std::size_t id = 0;
    while (id < targets_.size() && targets_[id].used) ++id;
    if (id == targets_.size()) targets_.push_back({});
    // A reused slot is wiped whole, so no kept shape of the former target survives.
    targets_[id] = TargetSlot{};
    targets_[id].pose = targets_[id].prevPose = world;
    targets_[id].used = true;
    return static_cast<TargetId>(id);
}

void Solver::SetTargetPose(TargetId id, const Pose& world, bool teleport) {
    if (id < 0 || id >= static_cast<int>(targets_.size())) return;
    TargetSlot& t = targets_[static_cast<std::size_t>(id)];
    // A plain move needs no wake here: PrepareMotion marks the target as moved, and
    // UpdateSleepFlags then wakes the ropes attached to it.
    t.pose = world;
    if (teleport) {
        // No sweep, but what hangs on it jumps along.
        t.prevPose = world;
        contactsStale_ = true;
        staticStale_ = true;
        for (auto& r : ropes_)
            for (int g = 0; g < r->AttachmentCount(); ++g)
                if (r->AttachmentTarget(g) == id) r->Wake();
    }
}

void Solver::RemoveTarget(TargetId id) {
    if (id < 0 || id >= static_cast<int>(targets_.size())) return;
    // Ropes name targets by index, so they must let go first. Otherwise a later AddTarget could
    // reuse the id and take them over, or the trimmed list would leave the index out of range.
    for (auto& r : ropes_)
        for (int g = 0; g < r->AttachmentCount(); ++g)
            if (r->AttachmentTarget(g) == id) r->Detach(g);
    targets_[static_cast<std::size_t>(id)].used = false;
    while (!targets_.empty() && !targets_.back().used) targets_.pop_back();
}

// ------------------------------------------------------------------ handlers

int Solver::OnParticleContacts(ParticleContactHandler h) {
    // Both handler lists draw from one counter, so a handle names a single entry and RemoveHandler
    // can search the two without knowing its kind.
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
    // Each rope's elements and bending triples sit in a block of kSlots
    // entries of their own, so a rope whose length changed (every step of a
    // drag) is rebuilt alone.
    const std::size_t count = ropes_.size();
    const std::size_t block = static_cast<std::size_t>(kSlots);
    // A different number of ropes changes the size of the whole layout, so the blocks cannot be
    // kept.
    if (distances_.size() != count * block) rebuildAll_ = true;
    if (rebuildAll_) {
        awakeShownStale_ = true;  // slots may have moved: every rope's flags are written again
        distances_.assign(count * block, {});
        bends_.assign(count * block, {});
        carried_.assign(count * block, 0.0f);
        ropeDistanceRange_.assign(count, {0, 0});
        ropeBendRange_.assign(count, {0, 0});
        ropeFriction_.assign(count, 0.0f);
    }
    for (std::size_t r = 0; r < count; ++r) {
        Rope& rope = *ropes_[r];
        if (!rebuildAll_ && !rope.constraintsDirty_) continue;
        rope.constraintsDirty_ = false;
        const RopeBlueprint& bp = rope.blueprint_;
        ropeFriction_[r] = bp.friction;
        const int base = rope.FirstSlot();
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t s = Idx(base + k);
            chainIndex_[s] = -1;
            chainArc_[s] = 0.0f;
            // Held particles get their own weight back here, and the attachment pass below sets
            // those still held to 0 again. Detach relies on this: without the dirty mark a
            // released particle would stay immovable.
            invMass_[s] = active_[s] ? baseInvMass_[s] : 0.0f;
        }
        const int d0 = static_cast<int>(r * block);
        int d = d0;
        int idx = 0;
        float arc = 0.0f;
        for (const Element& e : rope.elements_) {
            if (d - d0 >= kSlots) break;  // cannot happen: 37 particles make at most 36 elements
            carried_[Idx(d)] = 0.0f;
            distances_[Idx(d++)] = {e.a, e.b, e.restLength, bp.stretchCompliance};
            // In an unbroken chain this particle was already numbered as the previous element's
            // second. Only the first particle and the one after a tear are new: elements (0,1),
            // (5,2) number slots 0, 1, 5, 2 as 0, 1, 1, 2, so both sides of the tear share a place
            // and an arc length.
            if (chainIndex_[Idx(e.a)] < 0) {
                chainIndex_[Idx(e.a)] = idx;
                chainArc_[Idx(e.a)] = arc;
            }
            ++idx;
            arc += e.restLength;
            chainIndex_[Idx(e.b)] = idx;
            chainArc_[Idx(e.b)] = arc;
        }
        // The range covers only the filled part of the block; the entries after it may be left
        // over from a longer rope.
        ropeDistanceRange_[r] = {d0, d};
        int m = d0;
        if (bp.bending) {
            for (std::size_t k = 0; k + 1 < rope.elements_.size() && m - d0 < kSlots; ++k) {
                const Element& e = rope.elements_[k];
                const Element& f = rope.elements_[k + 1];
                // A bend needs a shared middle particle, so a torn place gets none and folds
                // freely.
                if (e.b == f.a) bends_[Idx(m++)] = {e.a, e.b, f.b, bp.bendCompliance};
            }
        }
        ropeBendRange_[r] = {d0, m};
    }
    // Attachments: few, so always rebuilt whole (in rope order).
    kinematic_.clear();
    soft_.clear();
    ropeKinematicRange_.assign(count, {0, 0});
    for (std::size_t r = 0; r < count; ++r) {
        Rope& rope = *ropes_[r];
        const RopeBlueprint& bp = rope.blueprint_;
        const int base = rope.FirstSlot();
        const int k0 = static_cast<int>(kinematic_.size());
        for (std::size_t g = 0; g < rope.attachments_.size(); ++g) {
            const Rope::Attachment& at = rope.attachments_[g];
            if (at.target == kNone) continue;
            const AttachmentGroupDef& def = bp.attachments[g];
            for (std::size_t j = 0; j < def.particles.size() && j < at.offsets.size(); ++j) {
                const int k = def.particles[j];
                // A group may name a spare that is not in use; it is passed over until a rebuild
                // finds it active.
                if (k < 0 || k >= kSlots || !active_[Idx(base + k)]) continue;
                if (def.kinematic) {
                    // Zero inverse mass keeps the solver from pushing the particle. baseInvMass_
                    // still holds its weight for the time after the release.
                    invMass_[Idx(base + k)] = 0.0f;
                    kinematic_.push_back({base + k, at.target, at.offsets[j]});
                } else {
                    soft_.push_back({base + k, at.target, at.offsets[j], def.compliance});
                }
            }
        }
        ropeKinematicRange_[r] = {k0, static_cast<int>(kinematic_.size())};
    }
    rebuildAll_ = false;
    topologyDirty_ = false;
    activeListStale_ = true;
    solveOrderValid_ = false;
    // Forces a new contact search, since the old candidates may name particles that are gone or
    // miss new ones.
    contactsStale_ = true;
}

// ------------------------------------------------------------------ step

void Solver::PrepareMotion(int n) {
    // A collider or target that stood still last step, stands still now and is
    // seen through the same solver pose keeps the shapes it has: most of them,
    // on a board where one pin is dragged.
    const bool sameLayout = shapeStride_ == n + 1 && shapes_.size() == colliders_.size() * static_cast<std::size_t>(n + 1) &&
                            targetShapes_.size() == targets_.size() * static_cast<std::size_t>(n + 1) &&
                            SamePose(pose_, prevPose_) && SamePose(pose_, shapesSolverPose_);
    // Kept shapes are stored by index times stride and in solver space, so another substep count,
    // list length or solver pose voids them all. With 4 substeps the stride is 5, and collider 2
    // starts at entry 10.
    if (!sameLayout) {
        for (ColliderSlot& c : colliders_) c.shapeKept = false;
        for (TargetSlot& t : targets_) t.shapeKept = false;
    }
    shapesSolverPose_ = pose_;
    shapeStride_ = n + 1;
    const Pose invPrev = prevPose_.Inverse();
    const Pose invCur = pose_.Inverse();
    targetShapes_.resize(targets_.size() * static_cast<std::size_t>(shapeStride_));
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        TargetSlot& ts = targets_[t];
        if (!ts.used) continue;
        if (ts.shapeKept && SamePose(ts.prevPose, ts.pose) && SamePose(ts.pose, ts.shapePose)) {
            ts.moved = false;
            continue;
        }
        // The start is taken through the solver's previous pose and the end through its current
        // one, so only motion relative to the board counts. If board and target both shift by 1
        // along x, the two results agree and the target has not moved.
        const Pose b = invPrev * ts.prevPose;
        const Pose e = invCur * ts.pose;
        ts.moved = !SamePose(b, e);
        FillShapes(&targetShapes_[t * static_cast<std::size_t>(shapeStride_)], b, e, n, ts.moved);
        // The entries of a moving target cover its path, so they are filled once more in the step
        // after it stops.
        ts.shapeKept = !ts.moved;
        ts.shapePose = ts.pose;
    }
    shapes_.resize(colliders_.size() * static_cast<std::size_t>(shapeStride_));
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        ColliderSlot& cs = colliders_[c];
        // A disabled collider leaves its entries unfilled; readers have to check the flags before
        // using them.
        if (!cs.used || !cs.def.enabled) continue;
        if (cs.shapeKept && SamePose(cs.prevWorld, cs.def.pose) && SamePose(cs.def.pose, cs.shapePose)) {
            cs.moved = false;
            continue;
        }
        const Pose b = invPrev * cs.prevWorld;
        const Pose e = invCur * cs.def.pose;
        cs.moved = !SamePose(b, e);
        FillShapes(&shapes_[c * static_cast<std::size_t>(shapeStride_)], b, e, n, cs.moved);
        cs.shapeKept = !cs.moved;
        cs.shapePose = cs.def.pose;
    }
}

void Solver::UpdateSleepFlags() {
    // Relies on the moved flags PrepareMotion has just set, so it has to run after it.
    for (auto& rp : ropes_) {
        Rope& r = *rp;
        for (const auto& at : r.attachments_)
            if (at.target != kNone && targets_[static_cast<std::size_t>(at.target)].moved) r.wakeRequested_ = true;
        if (r.wakeRequested_) {
            r.asleep_ = false;
            r.calmSteps_ = 0;
            r.restless_ = true;
            // Requests are used up here, once per step; one made later, as in FinishStep, takes
            // effect in the next step.
            r.wakeRequested_ = false;
        }
    }
    RefreshAwakeSets(/*rebuildActiveList=*/true);
}

void Solver::RefreshAwakeSets(bool rebuildActiveList) {
    awakeRopes_.clear();
    // The list of active particles changes only with the topology.
    if (rebuildActiveList && activeListStale_) {
        activeList_.clear();
        for (int s = 0; s < SlotCount(); ++s)
            if (active_[Idx(s)]) activeList_.push_back(s);
        activeListStale_ = false;
    }
    if (awakeShownStale_) {
        // The value 2 means neither asleep (0) nor awake (1), so each rope's slots are written at
        // least once.
        awakeShown_.assign(ropes_.size(), 2);
        awakeShownStale_ = false;
    }
    awakeShown_.resize(ropes_.size(), 2);
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        const bool awake = !ropes_[r]->asleep_;
        if (awake) awakeRopes_.push_back(static_cast<std::int32_t>(r));
        // A rope that slept through the last refresh already reads as asleep.
        if (!awake && awakeShown_[r] == 0) continue;
        awakeShown_[r] = awake ? 1 : 0;
        const int base = static_cast<int>(r) * kSlots;
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t s = Idx(base + k);
            awake_[s] = awake ? 1 : 0;
            // Sleep zeroes only the working copy. invMass_ keeps the real value, so waking
            // restores the weight and leaves held particles at 0.
            w_[s] = awake ? invMass_[s] : 0.0f;
            if (!awake) {
                margin_[s] = def_.contactMargin;  // a sleeping particle reaches only the margin
                fast_[s] = 0;
            }
        }
    }
}

void Solver::BringBackLostParticles() {
    auto lost = [](Vec3 p) {
        return !std::isfinite(p.x + p.y + p.z) || std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) > kFar;
    };
    for (std::size_t r = 0; r < ropes_.size(); ++r) {
        // A rope that sleeps on has not moved since it was last looked at.
        Rope& rope = *ropes_[r];
        if (rope.asleep_ && !rope.wakeRequested_) continue;
        const std::size_t base = r * static_cast<std::size_t>(kSlots);
        for (std::size_t s = base; s < base + static_cast<std::size_t>(kSlots); ++s) {
            if (!active_[s] || (!lost(pos_[s]) && std::isfinite(vel_[s].x + vel_[s].y + vel_[s].z))) continue;
            // A particle thrown out of the world (a blow-up) goes back to where it
            // last was, at rest, instead of taking the broadphase down with it.
            pos_[s] = lost(prev_[s]) ? Vec3{} : prev_[s];
            prev_[s] = pos_[s];
            // A velocity that is not finite would throw the particle out again in the first
            // substep.
            vel_[s] = Vec3{};
            // UpdateSleepFlags runs later in the same step, so the rope is already awake when it
            // is solved.
            rope.Wake();
        }
    }
}

void Solver::FinishStep(float /*dt*/) {
    // Ropes pressed or rubbed by a moving particle of another rope (touching, and
    // that particle restless): an awake one stays awake, a sleeping one wakes
    // for the next step (until then it stands still like the board). Only the
    // particle at the contact counts: a rope whose far end swings does not
    // wake what lies quietly under its other end.
    ropeTouched_.assign(ropes_.size(), 0);
    for (const PairCandidate& p : pairs_) {
        if (p.lastDistance >= 1e-4f) continue;
        const std::size_t ra = Idx(p.a / kSlots), rb = Idx(p.b / kSlots);
        // Contacts within one rope do not count here; its own motion is judged further down.
        if (ra == rb) continue;
        // The measure is half the squared speed, with mass left out: a speed of 0.2 gives 0.02.
        if (!ropes_[rb]->asleep_ && 0.5f * vel_[Idx(p.b)].SqrLength() >= def_.sleepThreshold) ropeTouched_[ra] = 1;
        if (!ropes_[ra]->asleep_ && 0.5f * vel_[Idx(p.a)].SqrLength() >= def_.sleepThreshold) ropeTouched_[rb] = 1;
    }
    // A moving collider that may reach a rope wakes it at the next step
    // (PropagateWake); while that lasts the rope does not fall asleep either,
    // instead of sleeping one step in ten.
    for (const ColliderCandidate& c : colliderPairs_)
        if (c.moved && !ropes_[Idx(c.particle / kSlots)]->asleep_) ropeTouched_[Idx(c.particle / kSlots)] = 1;
    for (int r : awakeRopes_) {
        Rope& rope = *ropes_[Idx(r)];
        const int base = r * kSlots;
        // The liveliest particle decides: a swinging end must not be frozen
        // because the rest of the rope near its pin hardly moves.
        float e = 0.0f;
        for (int k = 0; k < kSlots; ++k) {
            const std::size_t i = Idx(base + k);
            // Held particles follow their target and say nothing about the rope's own rest; a
            // moving target wakes the rope by itself.
            if (!active_[i] || invMass_[i] <= 0.0f) continue;
            e = std::max(e, 0.5f * vel_[i].SqrLength());
        }
        rope.restless_ = e >= def_.sleepThreshold;
        // The calm steps must come in a row: calm, calm, touched, calm leaves the count at 1.
        rope.calmSteps_ = rope.restless_ || ropeTouched_[Idx(r)] ? 0 : rope.calmSteps_ + 1;
        if (rope.calmSteps_ >= def_.sleepSteps) {
            rope.asleep_ = true;
            // Clears what little motion was left, so the rope starts from rest when it wakes.
            // awake_ and w_ follow at the next RefreshAwakeSets.
            for (int k = 0; k < kSlots; ++k) vel_[Idx(base + k)] = Vec3{};
        }
    }
    for (std::size_t r = 0; r < ropes_.size(); ++r)
        if (ropeTouched_[r] && ropes_[r]->asleep_) ropes_[r]->wakeRequested_ = true;
    // Must come after the solving, and on the short way too; a previous pose left behind would
    // play the same motion again in the next step.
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
    // Written as a negation so that a NaN is refused too; dt <= 0 would let it through.
    if (!(dt > 0.0f)) return;
    const int n = std::max(def_.substeps, 1);
    const float h = dt / static_cast<float>(n);
    if (!poseSet_) {
        prevPose_ = pose_;
        // From now on SetPose no longer moves the previous pose along, so a change of pose becomes
        // motion.
        poseSet_ = true;
    }
    // Comes first, because the rest lengths below are measured from positions and a lost particle
    // would spoil them for good.
    BringBackLostParticles();
    for (auto& r : ropes_) {
        if (!r->placing_) continue;
        // Cleared even if the blueprint does not want this, so the shape is measured in the first
        // step only and later moves stretch the rope.
        r->placing_ = false;
        if (!r->blueprint_.restFromPlacement || r->elements_.empty()) continue;
        // Elements whose ends were placed 0.12 apart now rest at 0.12, whatever even spacing
        // CreateRope gave them.
        for (Element& e : r->elements_) e.restLength = Distance(pos_[Idx(e.a)], pos_[Idx(e.b)]);
        const float mean = r->RestLength() / static_cast<float>(r->ElementCount());
        // Particles left in one place have a mean near 0; the spacing from CreateRope then stays,
        // so the cursor has a usable measure.
        if (mean > 1e-4f) r->spacing_ = mean;
        r->constraintsDirty_ = true;
        topologyDirty_ = true;
    }
    // Saved now, because the rebuild clears the flag and the test for the short way still needs
    // it.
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
        // Works from the candidates of the last full step, whose distances still hold, so handlers
        // hear of lasting contacts in quiet steps as well.
        Report();
        RaiseHandlers();
        return;
    }
    BuildBroadphase(dt);
    PropagateWake();
    BuildSolveOrder(h);
    LoadLanes();
    for (int s = 0; s < n; ++s) Substep(s, h, s == n - 1);
    StoreLanes(1.0f / h);
    FinishStep(dt);
    Report();
    // Cleared before the handlers run, so that a handler adding or removing a collider can set it
    // again for the next step.
    contactsStale_ = false;
    RaiseHandlers();
}

void Solver::RaiseHandlers() {
    // The spans look into the solver's own lists, which the next Report refills; a handler that
    // wants to keep contacts has to copy them.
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
        // An unused slot adds only its flag, since a released particle leaves its old position
        // behind and that must not change the hash.
        if (!active_[i]) continue;
        HashBytes(h, &pos_[i], sizeof(Vec3));
        HashBytes(h, &prev_[i], sizeof(Vec3));
        HashBytes(h, &vel_[i], sizeof(Vec3));
        HashBytes(h, &invMass_[i], sizeof(float));
        HashBytes(h, &filter_[i], sizeof(std::int32_t));
    }
    for (const auto& r : ropes_) {
        // Hashed as raw bytes, which works because two 32-bit integers and a float leave no
        // padding; a new member must not introduce any.
        for (const Element& e : r->elements_) HashBytes(h, &e, sizeof e);
        const std::uint8_t asleep = r->asleep_ ? 1 : 0;
        HashBytes(h, &asleep, 1);
    }
    return h;
}

}  // namespace plexo::rope
