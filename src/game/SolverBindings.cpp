#include "game/SolverBindings.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace plexo {

rope::Pose SolverBindings::PoseOf(const engine::Node* owner, engine::Vec3 offset) const {
    rope::Pose p;
    p.rotation = owner->rotation();
    p.position = owner->position() + p.rotation * offset;
    return p;
}

rope::TargetId SolverBindings::TargetFor(const engine::Node* owner) {
    for (const auto& t : targets_)
        if (t.owner == owner) return t.id;
    if (!solver_) return rope::kNone;
    rope::TargetId id = solver_->AddTarget(PoseOf(owner, {}));
    targets_.push_back({owner, id});
    return id;
}

rope::ColliderId SolverBindings::AddCollider(const engine::Node* owner, const rope::ColliderDef& def,
                                             engine::Vec3 offset) {
    if (!solver_) return rope::kNone;
    rope::ColliderDef d = def;
    d.pose = PoseOf(owner, offset);
    d.enabled = owner->activeInHierarchy();
    rope::ColliderId id = solver_->AddCollider(d);
    colliders_.push_back({owner, id, offset, d.enabled});
    return id;
}

void SolverBindings::Remove(const engine::Node* owner) {
    for (auto& t : targets_)
        if (t.owner == owner && solver_) solver_->RemoveTarget(t.id);
    for (auto& c : colliders_)
        if (c.owner == owner && solver_) solver_->RemoveCollider(c.id);
    std::erase_if(targets_, [owner](const TargetBinding& t) { return t.owner == owner; });
    std::erase_if(colliders_, [owner](const ColliderBinding& c) { return c.owner == owner; });
}

void SolverBindings::Clear() {
    if (solver_) {
        for (auto& t : targets_) solver_->RemoveTarget(t.id);
        for (auto& c : colliders_) solver_->RemoveCollider(c.id);
    }
    targets_.clear();
    colliders_.clear();
}

void SolverBindings::Sync(bool teleport) {
    if (!solver_) return;
    for (const auto& t : targets_) solver_->SetTargetPose(t.id, PoseOf(t.owner, {}), teleport);
    for (auto& c : colliders_) {
        bool on = c.owner->activeInHierarchy();
        if (on != c.enabled) {
            solver_->SetColliderEnabled(c.id, on);
            c.enabled = on;
        }
        solver_->SetColliderPose(c.id, PoseOf(c.owner, c.offset), teleport);
    }
}

}  // namespace plexo
