#pragma once
// Collider behaviours for ray casts. Shapes follow the node's world transform:
// centre and size are in the node's local space (scaled by its lossy scale).
// A collider takes part in ray casts while it is active and enabled, on its
// node's layer.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace plexo::engine {

class Collider;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Node* node = nullptr;
};

class Collider : public Behaviour {
public:
    Vec3 center;
    bool isTrigger = false;  // kept for completeness; ray casts still see triggers unless told otherwise

    // Nearest entry point along the ray within maxDistance. A ray that starts inside gives no hit.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    // Axis-aligned world bounds (for broad tests and debugging).
    virtual void WorldBounds(Vec3& min, Vec3& max) const = 0;

    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::One();
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void WorldBounds(Vec3& min, Vec3& max) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the lossy scale
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void WorldBounds(Vec3& min, Vec3& max) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void WorldBounds(Vec3& min, Vec3& max) const override;
};

}  // namespace plexo::engine
