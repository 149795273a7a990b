/*
 * Answers ray casts against box, sphere and capsule shapes and keeps the list of colliders that
 * the scene-wide queries walk. Enabling a collider puts its raw pointer in one shared registry and
 * disabling erases it. RaycastAll filters that registry by state and layer, asks each shape for
 * its nearest entry point and sorts the hits, and Raycast takes the first of them. A shape fills
 * in distance, point and normal, while RaycastAll adds the collider and node. World geometry is
 * worked out from the node on each call, so a moved node needs no refresh here.
 */
#include "platform/engine/Collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Physics.h"

namespace plexo::engine {

namespace detail {
// Built on first call, so it can be used during static initialisation too. The pointers are not
// owned.
std::vector<Collider*>& ColliderRegistry() {
    static std::vector<Collider*> c;
    return c;
}
}  // namespace detail

void Collider::OnEnable() { detail::ColliderRegistry().push_back(this); }
void Collider::OnDisable() { std::erase(detail::ColliderRegistry(), this); }

namespace {
float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Nearest t >= 0 where the ray enters a sphere; false when it starts inside or misses.
bool RaySphere(const Ray& ray, Vec3 c, float r, float& t) {
    // Solves t*t + 2*b*t + cc = 0, which holds only for a direction of unit length. Starting 5
    // units in front of a sphere of radius 1: b = -5, cc = 24, disc = 1, so s = 4.
    Vec3 oc = ray.origin - c;
    float b = oc.Dot(ray.direction);
    float cc = oc.SqrLength() - r * r;
    if (cc <= 0) return false;  // inside
    float disc = b * b - cc;
    if (disc < 0) return false;
    float s = -b - std::sqrt(disc);
    // Outside the sphere both roots have the same sign, so a negative near root means the sphere
    // lies behind the ray.
    if (s < 0) return false;
    t = s;
    return true;
}

float SegmentDistanceSq(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float l = ab.SqrLength();
    // Clamping u keeps the nearest point between a and b. A segment of almost no length is treated
    // as the point a, which avoids dividing by zero.
    float u = l > 1e-12f ? Clamp01((p - a).Dot(ab) / l) : 0.0f;
    return (p - (a + ab * u)).SqrLength();
}
}  // namespace

// ---------------------------------------------------------------- box

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Node* n = node();
    // In the box's local space the ray stays a straight line with the same parameter t.
    Vec3 o = n->InverseTransformPoint(ray.origin) - center;
    // Left unnormalised on purpose: its length carries the node's scale, which keeps t in world
    // terms. At scale 2 a unit size box seen from 5 units away has o = -2.5, d = 0.5 and h = 0.5,
    // so t1 = 4, the world distance to its face.
    Vec3 d = n->InverseTransformPoint(ray.origin + ray.direction) - n->InverseTransformPoint(ray.origin);
    Vec3 h = size * 0.5f;
    float tmin = -1e30f, tmax = 1e30f;
    int axis = -1;
    float sign = 1;
    const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, ha[3] = {h.x, h.y, h.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it either misses outright or
        // this axis sets no limit on t.
        if (std::fabs(da[i]) < 1e-12f) {
            if (oa[i] < -ha[i] || oa[i] > ha[i]) return false;
            continue;
        }
        float t1 = (-ha[i] - oa[i]) / da[i], t2 = (ha[i] - oa[i]) / da[i];
        // Sign of the entry face's normal: -1 for the low face, +1 once the swap shows that the
        // ray comes from the high side.
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;  // starts inside, or too far
    Vec3 ln{axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
    hit.distance = tmin;
    hit.point = ray.GetPoint(tmin);
    hit.normal = n->TransformDirection(ln).Normalized();
    return true;
}

void BoxCollider::WorldBounds(Vec3& mn, Vec3& mx) const {
    // Inverted bounds, so the first corner replaces both ends.
    mn = Vec3{1e30f, 1e30f, 1e30f};
    mx = Vec3{-1e30f, -1e30f, -1e30f};
    Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner's signs: i = 5 gives +x, -y, +z.
        Vec3 c = center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        Vec3 w = node()->TransformPoint(c);
        mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
        mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
    }
}

// ---------------------------------------------------------------- sphere

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vec3 c = node()->TransformPoint(center);
    // Absolute values keep the radius positive on a mirrored node: scale (1, -3, 2) multiplies it
    // by 3.
    float r = radius * MaxAbs(node()->lossyScale());
    float t;
    if (!RaySphere(ray, c, r, t) || t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = (hit.point - c).Normalized();
    return true;
}

void SphereCollider::WorldBounds(Vec3& mn, Vec3& mx) const {
    Vec3 c = node()->TransformPoint(center);
    float r = radius * MaxAbs(node()->lossyScale());
    mn = c - Vec3{r, r, r};
    mx = c + Vec3{r, r, r};
}

// ---------------------------------------------------------------- capsule

namespace {
// Reduces a capsule to a world segment a-b and a radius r: its volume is every point within r of
// that segment. Both the ray cast and the bounds build on this.
void CapsuleWorld(const CapsuleCollider& cap, Vec3& a, Vec3& b, float& r) {
    Vec3 s = cap.node()->lossyScale();
    float sa[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // An unknown direction falls back to y, which also keeps the index into sa in range.
    int dir = cap.direction < 0 || cap.direction > 2 ? 1 : cap.direction;
    float axisScale = sa[dir];
    float radialScale = std::max(sa[(dir + 1) % 3], sa[(dir + 2) % 3]);
    r = cap.radius * radialScale;
    // Height includes the caps, so r comes off each half. Height 2 and radius 0.5 give half = 0.5;
    // with the radial scale doubled r is 1, half is 0 and the shape becomes a sphere.
    float half = std::max(0.0f, cap.height * axisScale * 0.5f - r);
    Vec3 axis{dir == 0 ? 1.0f : 0.0f, dir == 1 ? 1.0f : 0.0f, dir == 2 ? 1.0f : 0.0f};
    Vec3 c = cap.node()->TransformPoint(cap.center);
    Vec3 w = cap.node()->TransformDirection(axis).Normalized();
    a = c - w * half;
    b = c + w * half;
}
}  // namespace

bool CapsuleCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vec3 a, b;
    float r;
    CapsuleWorld(*this, a, b, r);
    // The cap tests below reject only a start inside that one sphere. Without this check a ray
    // starting mid-capsule would report a hit on a cap from within.
    if (SegmentDistanceSq(ray.origin, a, b) <= r * r) return false;  // starts inside
    float best = 1e30f;
    Vec3 bestNormal;
    // The side: points at distance r from the infinite axis, within the segment.
    Vec3 ab = b - a;
    float abLen2 = ab.SqrLength();
    if (abLen2 > 1e-12f) {
        Vec3 w = ab / std::sqrt(abLen2);
        Vec3 ao = ray.origin - a;
        // Removing the parts along the axis turns the side into a circle of radius r around the
        // origin, solved as a quadratic in t. A is near zero when the ray runs along the axis, and
        // then only the caps can be hit.
        Vec3 dp = ray.direction - w * ray.direction.Dot(w);
        Vec3 op = ao - w * ao.Dot(w);
        float A = dp.SqrLength(), B = 2 * dp.Dot(op), C = op.SqrLength() - r * r;
        float disc = B * B - 4 * A * C;
        if (A > 1e-12f && disc >= 0) {
            float t = (-B - std::sqrt(disc)) / (2 * A);
            if (t >= 0) {
                Vec3 p = ray.GetPoint(t);
                float u = (p - a).Dot(w);
                // Compares u with the segment's length without a square root. Points beyond the
                // ends are left to the caps.
                if (u >= 0 && u * u <= abLen2) {
                    best = t;
                    Vec3 onAxis = a + w * u;
                    bestNormal = (p - onAxis).Normalized();
                }
            }
        }
    }
    for (Vec3 c : {a, b}) {
        float t;
        if (RaySphere(ray, c, r, t) && t < best) {
            best = t;
            bestNormal = (ray.GetPoint(t) - c).Normalized();
        }
    }
    // The starting value of best still means no hit, even when maxDistance is infinite.
    if (best >= 1e30f || best > maxDistance) return false;
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = bestNormal;
    return true;
}

void CapsuleCollider::WorldBounds(Vec3& mn, Vec3& mx) const {
    Vec3 a, b;
    float r;
    CapsuleWorld(*this, a, b, r);
    mn = Vec3{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r};
    mx = Vec3{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r};
}

// ---------------------------------------------------------------- queries

const std::vector<Collider*>& Physics::ActiveColliders() { return detail::ColliderRegistry(); }

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    for (Collider* c : detail::ColliderRegistry()) {
        if (!c->isActiveAndEnabled() || c->isDestroying()) continue;
        int layer = c->node()->layer;
        // The range check comes before the shift, which is undefined for negative counts or counts
        // above 31. Layer 5 tests mask bit 0x20.
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
        RaycastHit h;
        if (c->Raycast(ray, maxDistance, h)) {
            h.collider = c;
            h.node = c->node();
            out.push_back(h);
        }
    }
    // Stable, so hits at equal distance keep the order in which their colliders were enabled.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return out;
}

// Leaves hit untouched when nothing is struck.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto all = RaycastAll(ray, maxDistance, layerMask);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

}  // namespace plexo::engine
