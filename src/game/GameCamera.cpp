/*
 * Converts between screen pixels and world points; the ray and the point conversions share
 * ViewDirection, and WorldToScreenPoint runs the same projection backwards.
 */
#include "game/GameCamera.h"

#include <cmath>

namespace plexo {

GameCamera::GameCamera() {
    name = "Main Camera";
    localPosition = {0, 10, 0};
    localEulerAngles({90, 0, 0});
}

namespace {
// The result has z = 1 rather than unit length, so multiplying by s.z gives a depth along the view
// axis, not a distance. The centre pixel (540, 960) of a 1080 by 1920 screen gives (0, 0, 1).
engine::Vec3 ViewDirection(const GameCamera& c, engine::Vec2 s) {
    float t = std::tan(c.fieldOfView * 0.5f * engine::kDeg2Rad);
    float aspect = c.pixelWidth / c.pixelHeight;
    float nx = 2.0f * s.x / c.pixelWidth - 1.0f;
    float ny = 2.0f * s.y / c.pixelHeight - 1.0f;
    return {nx * t * aspect, ny * t, 1.0f};
}
}  // namespace

Ray GameCamera::ScreenPointToRay(engine::Vec2 s) const {
    engine::Vec3 d = WorldRotation() * ViewDirection(*this, s);
    return {WorldPosition(), d.Normalized()};
}

engine::Vec3 GameCamera::ScreenToWorldPoint(engine::Vec3 s) const {
    engine::Vec3 d = ViewDirection(*this, {s.x, s.y}) * s.z;
    return WorldPosition() + WorldRotation() * d;
}

engine::Vec3 GameCamera::WorldToScreenPoint(engine::Vec3 w) const {
    engine::Vec3 v = WorldRotation().Conjugate() * (w - WorldPosition());
    float t = std::tan(fieldOfView * 0.5f * engine::kDeg2Rad);
    float aspect = pixelWidth / pixelHeight;
    // Points level with or behind the camera have no usable projection, so callers must check z
    // before trusting x and y.
    if (v.z <= 1e-6f) return {0, 0, v.z};
    float nx = v.x / (v.z * t * aspect), ny = v.y / (v.z * t);
    return {(nx + 1.0f) * 0.5f * pixelWidth, (ny + 1.0f) * 0.5f * pixelHeight, v.z};
}

}  // namespace plexo
