#pragma once
// Pieces the solver's source files share: limits, shape queries, interpolation.
// Internal to plexo_rope.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/rope/Rope.h"
#include "platform/rope/Types.h"

namespace plexo::rope::detail {

constexpr int kSlots = Rope::kSlots;
// The grid never grows past this many cells; a wider spread gets bigger cells.
constexpr long long kMaxCells = 1 << 18;
// Safety factor on how far a particle may travel in a step (broadphase reach).
constexpr float kReachFactor = 1.5f;
// Particles farther than this from the solver's origin are taken as lost, units.
constexpr float kFar = 1e5f;

inline Quat Nlerp(Quat a, Quat b, float t) {
    if (a.Dot(b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
}

inline bool SamePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
           a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w;
}

struct ShapeHit {
    float distance;  // surface gap, before the particle radius is taken off
    Vec3 normal;     // solver space, from the collider to the point
};

// A vertical capsule (its axis along the shape's y): the pins and columns.
template <class Shape>
[[gnu::always_inline]] inline ShapeHit QueryCapsule(const ColliderDef& c, const Shape& sh, Vec3 x) {
    const Vec3 d = x - sh.p;
    const float cy = std::clamp(d.Dot(sh.ay), -c.halfHeight, c.halfHeight);
    const Vec3 r = d - sh.ay * cy;
    const float len = r.Length();
    return {len - c.radius, len > 1e-9f ? r / len : sh.ax};
}

// Closest-feature query of point x (solver space) against a collider placed at sh.
template <class Shape>
inline ShapeHit QueryShape(const ColliderDef& c, const Shape& sh, Vec3 x) {
    const Vec3 d = x - sh.p;
    switch (c.type) {
        case ShapeType::Plane:
            return {d.Dot(sh.ay), sh.ay};
        case ShapeType::Capsule:
            return QueryCapsule(c, sh, x);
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
inline Vec3 ShapeExtent(const ColliderDef& c, Quat q) {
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

template <class Shape>
inline void FillShapes(Shape* out, const Pose& b, const Pose& e, int n, bool moved) {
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

}  // namespace plexo::rope::detail
