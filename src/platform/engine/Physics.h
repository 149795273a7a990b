#pragma once
// Ray casts against the active colliders, filtered by layer mask.
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Math.h"

namespace plexo::engine {

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    // Nearest hit among active, enabled colliders on layers in layerMask.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        int layerMask = kDefaultRaycastLayers);
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                        int layerMask = kDefaultRaycastLayers) {
        return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
    }
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f,
                                              int layerMask = kDefaultRaycastLayers);

    static const std::vector<Collider*>& ActiveColliders();
};

// Bit masks from layer numbers.
constexpr int LayerMask(int layer) { return 1 << layer; }

}  // namespace plexo::engine
