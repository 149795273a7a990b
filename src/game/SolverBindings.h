#pragma once
// Ties scene objects to the rope solver: attachment targets that follow a pin,
// colliders that follow a pin, a column, the padlock or the board plane. Every
// physics step, before the solver steps, each handle takes its object's world
// pose and shown state.
#include <vector>

#include "platform/rope/Solver.h"

namespace plexo {

namespace engine {
class Node;
}

// Rope layout the game relies on: rope k owns the 37 solver slots
// [37k, 37k + 37); actor particles 0 and 26 are the ends, 13 the middle.
constexpr int kVoraSlots = rope::RopeBlueprint::kSlotsPerRope;
constexpr int kVoraActorParticles = 27;

class SolverBindings {
public:
    explicit SolverBindings(rope::Solver* solver = nullptr) : solver_(solver) {}
    void SetSolver(rope::Solver* s) { solver_ = s; }
    rope::Solver* solver() const { return solver_; }

    // The target that follows owner (made on first use).
    rope::TargetId TargetFor(const engine::Node* owner);
    // A collider following owner, its centre `offset` above the owner in the owner's space.
    rope::ColliderId AddCollider(const engine::Node* owner, const rope::ColliderDef& def,
                                 engine::Vec3 offset = {});
    // Drops every handle of owner (when it is destroyed).
    void Remove(const engine::Node* owner);
    void Clear();
    // Pushes every object's pose and shown state; teleport for a level build.
    void Sync(bool teleport = false);

private:
    struct TargetBinding {
        const engine::Node* owner;
        rope::TargetId id;
    };
    struct ColliderBinding {
        const engine::Node* owner;
        rope::ColliderId id;
        engine::Vec3 offset;
        bool enabled;
        std::size_t target = static_cast<std::size_t>(-1);  // a target of the same owner, if any
        unsigned targetsSeen = 0;                            // targetsVersion_ when it was looked up
    };
    struct WorldPose {  // an owner's world rotation and position, read once per Sync
        engine::Quat rotation;
        engine::Vec3 position;
    };
    rope::Pose PoseOf(const engine::Node* owner, engine::Vec3 offset) const;
    static rope::Pose Offset(const WorldPose& w, engine::Vec3 offset);
    static WorldPose WorldOf(const engine::Node* owner);  // one walk up the node tree
    rope::Solver* solver_;
    std::vector<TargetBinding> targets_;
    std::vector<ColliderBinding> colliders_;
    std::vector<WorldPose> targetPoses_;  // per target, this Sync
    unsigned targetsVersion_ = 1;         // changes whenever targets_ does
};

}  // namespace plexo
