#pragma once
// Value types shared by the rope solver's API: poses, collision filters, ids,
// collider shapes and the per-step contact records.
#include <cstdint>

#include "platform/engine/Math.h"

namespace plexo::rope {

using engine::Quat;
using engine::Vec3;

// A rigid placement: rotate first, then translate.
struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 Apply(Vec3 p) const { return rotation * p + position; }
    Vec3 ApplyInverse(Vec3 p) const { return rotation.Conjugate() * (p - position); }
    Pose Inverse() const {
        Quat ic = rotation.Conjugate();
        return {ic * -position, ic};
    }
    // (a * b).Apply(p) == a.Apply(b.Apply(p))
    friend Pose operator*(const Pose& a, const Pose& b) {
        return {a.Apply(b.position), (a.rotation * b.rotation).Normalized()};
    }
};

// Collision filter: the low 16 bits are the categories a body belongs to, the
// high 16 bits the categories it collides with. Two bodies collide when each
// one's mask holds at least one of the other's categories.
constexpr std::int32_t MakeFilter(std::uint16_t categories, std::uint16_t mask) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(mask) << 16) | categories);
}
constexpr std::uint16_t FilterCategories(std::int32_t f) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(f) & 0xFFFFu);
}
constexpr std::uint16_t FilterMask(std::int32_t f) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(f) >> 16);
}
constexpr bool FiltersCollide(std::int32_t a, std::int32_t b) {
    return (FilterMask(a) & FilterCategories(b)) != 0 && (FilterMask(b) & FilterCategories(a)) != 0;
}
// Category 0, colliding with everything: what a body gets unless told otherwise.
constexpr std::int32_t kDefaultFilter = MakeFilter(0x0001, 0xFFFF);

using ColliderId = std::int32_t;  // index in the solver's collider table, stable until removed
using TargetId = std::int32_t;    // index in the solver's attachment-target table
constexpr std::int32_t kNone = -1;

enum class ShapeType : std::uint8_t { Capsule, Box, Plane };

// A collider in world space. Capsule: a segment along the local y axis from
// -halfHeight to +halfHeight swept by radius (pins and columns stand upright).
// Box: halfExtents along the local axes (the padlock). Plane: the local y = 0
// plane, solid below, normal local +y (the board).
struct ColliderDef {
    ShapeType type = ShapeType::Capsule;
    Pose pose{};              // world placement
    float radius = 0.1f;      // capsule radius, units
    float halfHeight = 0.5f;  // capsule half segment length, units
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box, units
    float friction = 0.3f;    // Coulomb coefficient against rope particles, dimensionless
    std::int32_t filter = kDefaultFilter;
    bool enabled = true;      // a hidden collider is left out of the solver
    // Ropes attached to this target pass through this collider: a pin does not
    // push away the rope tied to it (its first free particles sit inside it).
    // Ropes held at a point inside a capsule or box pass through it anyway.
    std::int32_t ownTarget = -1;
};

// Contact between two particle simplices. Each simplex here holds one
// particle, so a body is the solver slot of its particle (see
// Solver::SimplexStart). bodyA < bodyB. distance: surface separation in
// units, negative when the particles overlap.
struct ParticleContact {
    std::int32_t bodyA = 0;
    std::int32_t bodyB = 0;
    float distance = 0.0f;
    Vec3 normal{};  // from B towards A, solver space
};

// Contact between a particle simplex (bodyA) and a collider (bodyB = its id).
struct ColliderContact {
    std::int32_t bodyA = 0;
    ColliderId bodyB = 0;
    std::int32_t colliderFilter = 0;  // the collider's filter at the time of the step
    float distance = 0.0f;            // units, negative when penetrating
    Vec3 normal{};                    // from the collider towards the particle, solver space
};

}  // namespace plexo::rope
