/*
 * Keeps solver targets and colliders in step with the engine nodes that own them. TargetFor and
 * AddCollider register a node, Sync copies the current world poses into the solver, and Remove or
 * Clear takes the entries out again. Nodes are held as raw pointers, so an owner must be removed
 * before it is destroyed.
 */
#include "game/SolverBindings.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace plexo {

rope::Pose SolverBindings::PoseOf(const engine::Node* owner, engine::Vec3 offset) const {
    return Offset(WorldOf(owner), offset);
}

SolverBindings::WorldPose SolverBindings::WorldOf(const engine::Node* owner) {
    WorldPose w;
    owner->WorldPose(w.rotation, w.position);
    return w;
}

rope::Pose SolverBindings::Offset(const WorldPose& w, engine::Vec3 offset) {
    rope::Pose p;
    p.rotation = w.rotation;
    // The offset turns with the owner: on a pin turned over by 180 degrees about z, an offset of
    // 0.4 up points 0.4 down.
    p.position = w.position + p.rotation * offset;
    return p;
}

// One target per node: asking again returns the existing id. Without a solver nothing is stored,
// so a later call can still register it.
rope::TargetId SolverBindings::TargetFor(const engine::Node* owner) {
    for (const auto& t : targets_)
        if (t.owner == owner) return t.id;
    if (!solver_) return rope::kNone;
    rope::TargetId id = solver_->AddTarget(PoseOf(owner, {}));
    targets_.push_back({owner, id});
    ++targetsVersion_;
    return id;
}

rope::ColliderId SolverBindings::AddCollider(const engine::Node* owner, const rope::ColliderDef& def,
                                             engine::Vec3 offset) {
    if (!solver_) return rope::kNone;
    rope::ColliderDef d = def;
    d.pose = PoseOf(owner, offset);
    // Pose and enabled state are taken at once, so the collider is right before the first Sync.
    d.enabled = owner->activeInHierarchy();
    rope::ColliderId id = solver_->AddCollider(d);
    colliders_.push_back({owner, id, offset, d.enabled});
    return id;
}

void SolverBindings::Remove(const engine::Node* owner) {
    // The solver entries go first, because the ids are lost once the bindings are erased.
    for (auto& t : targets_)
        if (t.owner == owner && solver_) solver_->RemoveTarget(t.id);
    for (auto& c : colliders_)
        if (c.owner == owner && solver_) solver_->RemoveCollider(c.id);
    std::erase_if(targets_, [owner](const TargetBinding& t) { return t.owner == owner; });
    // Erasing shifts the indices that colliders cache into targets_; the new version makes Sync
    // look them up again.
    ++targetsVersion_;
    std::erase_if(colliders_, [owner](const ColliderBinding& c) { return c.owner == owner; });
}

void SolverBindings::Clear() {
    if (solver_) {
        for (auto& t : targets_) solver_->RemoveTarget(t.id);
        for (auto& c : colliders_) solver_->RemoveCollider(c.id);
    }
    targets_.clear();
    colliders_.clear();
    ++targetsVersion_;
}

void SolverBindings::Sync(bool teleport) {
    if (!solver_) return;
    // A pin owns both a target and a collider: its world pose (a walk up the
    // node tree) is read once for both.
    targetPoses_.resize(targets_.size());
    for (std::size_t k = 0; k < targets_.size(); ++k) {
        const TargetBinding& t = targets_[k];
        targetPoses_[k] = WorldOf(t.owner);
        solver_->SetTargetPose(t.id, Offset(targetPoses_[k], {}), teleport);
    }
    for (auto& c : colliders_) {
        bool on = c.owner->activeInHierarchy();
        if (on != c.enabled) {
            solver_->SetColliderEnabled(c.id, on);
            c.enabled = on;
        }
        if (c.targetsSeen != targetsVersion_) {
            c.targetsSeen = targetsVersion_;
            // An index out of range marks a collider whose owner has no target; its pose is then
            // read from the node itself.
            c.target = static_cast<std::size_t>(-1);
            for (std::size_t k = 0; k < targets_.size(); ++k)
                if (targets_[k].owner == c.owner) c.target = k;
        }
        const WorldPose w = c.target < targets_.size() ? targetPoses_[c.target]
                                                       : WorldOf(c.owner);
        solver_->SetColliderPose(c.id, Offset(w, c.offset), teleport);
    }
}

}  // namespace plexo
