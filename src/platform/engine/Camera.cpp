/*
 * Converts between screen pixels and world space and builds the matching OpenGL matrices. Enabled
 * cameras sit in a shared list that main() searches. The pixel conversions and the projection
 * apply the same lens shift, so picking agrees with the drawn picture; change them together.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Input.h"

namespace plexo::engine {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> c;
    return c;
}
}  // namespace

void Camera::OnEnable() { Cameras().push_back(this); }
// Must undo OnEnable, or main() would follow a pointer to a camera that is gone.
void Camera::OnDisable() { std::erase(Cameras(), this); }

Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->isActiveAndEnabled() && !c->isDestroying() && c->node()->tag == kMainTag) return c;
    return nullptr;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

namespace {
// Camera-space direction (left-handed, +z forward) through a screen point, with z = 1.
Vec3 ViewDir(const Camera& cam, Vec2 s) {
    // Removes the lens shift that WorldToScreenPoint adds. With lensShift.y = 0.1, the screen's
    // centre gives ndcY = -0.2, a direction below the camera's axis.
    float ndcX = 2.0f * s.x / static_cast<float>(Screen::width()) - 1.0f - 2.0f * cam.lensShift.x;
    float ndcY = 2.0f * s.y / static_cast<float>(Screen::height()) - 1.0f - 2.0f * cam.lensShift.y;
    float t = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    return {ndcX * t * cam.aspect(), ndcY * t, 1.0f};
}
}  // namespace

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 d = ViewDir(*this, screen);
    Quat r = node()->rotation();
    // The direction has z = 1, so scaling it by nearClipPlane lands exactly on the near plane,
    // also away from the centre.
    Vec3 origin = node()->position() + r * (d * nearClipPlane);
    return Ray(origin, r * d);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 d = ViewDir(*this, {screen.x, screen.y});
    return node()->position() + node()->rotation() * (d * screen.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = node()->rotation().Conjugate() * (world - node()->position());
    float z = local.z;
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // Avoids dividing by zero in the camera's own plane. Points behind the camera still get pixel
    // values, mirrored, so callers must check that the returned z is positive.
    float zz = std::fabs(z) > 1e-9f ? z : 1e-9f;
    float ndcX = local.x / (zz * t * aspect()) + 2.0f * lensShift.x;
    // On a 1920-pixel-high screen with lensShift.y = 0.1, a point on the axis gets ndcY = 0.2 and
    // lands at y = 1152, 192 pixels above the centre.
    float ndcY = local.y / (zz * t) + 2.0f * lensShift.y;
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(Screen::height()), z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    return {s.x / static_cast<float>(Screen::width()), s.y / static_cast<float>(Screen::height()), s.z};
}
Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Mat4 Camera::worldToCameraMatrix() const {
    // Left-handed camera space with +z forward, flipped to OpenGL's -z forward.
    Mat4 camToWorld = Mat4::Translate(node()->position()) * Mat4::Rotate(node()->rotation());
    // The scale applies after the inverse: a point 5 units ahead ends at z = -5.
    return Mat4::Scale({1, 1, -1}) * camToWorld.Inverse();
}

Mat4 Camera::projectionMatrix() const {
    Mat4 p = Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
    // Clip w is -z here, so these add 2 x shift to the normalised x and y.
    p.At(0, 2) = -2.0f * lensShift.x;
    p.At(1, 2) = -2.0f * lensShift.y;
    return p;
}

}  // namespace plexo::engine
