#pragma once
// A perspective camera. It looks along its node's +z, up is the node's +y;
// the aspect follows Screen. Screen points are pixels with the origin at the
// bottom-left (as Input gives them); z of a screen point is the distance along
// the view direction. Rays start on the near plane.
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace plexo::engine {

class Camera : public Behaviour {
public:
    static constexpr const char* kMainTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Slides the picture across the screen without turning or moving the
    // camera, in fractions of the screen (y up): 0.1 draws what was at the
    // centre a tenth of the screen higher. Rays still start at the camera.
    Vec2 lensShift{0.0f, 0.0f};

    // First active-and-enabled camera whose node is tagged "MainCamera"; nullptr if none.
    static Camera* main();

    float aspect() const;

    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2{screen.x, screen.y}); }
    // screen.z is the depth in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Pixels, bottom-left origin; z = depth along the view direction.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Screen pixels to [0,1] viewport coordinates and back.
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;

    // OpenGL conventions: the view matrix maps into a right-handed eye space looking
    // down -z; the projection maps that to clip space. Column-major, ready for glUniformMatrix4fv.
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace plexo::engine
