#pragma once
// The bare board plane the rope tests lay their ropes on: the level's height,
// the solver's default friction.
#include "platform/rope/Solver.h"

namespace plexo::rope {

inline ColliderId AddGround(Solver& solver, float y = -0.12f) {
    ColliderDef plane;
    plane.type = ShapeType::Plane;
    plane.pose.position = {0.0f, y, 0.0f};
    return solver.AddCollider(plane);
}

}  // namespace plexo::rope
