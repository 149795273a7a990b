/*
 * Vector, quaternion and matrix arithmetic with the scalar and angle helpers built on it, all
 * passed by value and free of shared state. Rotations are composed as quaternions and become
 * matrices through Mat4::Rotate; matrices act on column vectors, so in any product the rightmost
 * factor applies first. Degenerate input mostly gets a fixed answer instead of a NaN: near-zero
 * vectors normalise to zero, near-zero quaternions to the identity. Interpolation does not clamp
 * t, so values outside 0..1 extrapolate.
 */
#pragma once
// Small value types for the board's space: left-handed, y up, x right, z forward.
// Euler angles are in degrees and applied z, then x, then y.
#include <cmath>
#include <cstdint>

namespace plexo::engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison of each component; use a distance where rounding matters.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Right cross Up gives Forward, which is the order that LookRotation and FromToRotation rely
    // on. Swapping the operands flips the sign.
    constexpr Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    constexpr float SqrLength() const { return Dot(*this); }
    float Length() const { return std::sqrt(SqrLength()); }
    // A length of 1e-12 or less gives the zero vector, so callers that need a direction must check
    // for it.
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Unit quaternion (x, y, z, w). Rotation of a vector is the usual q v q*.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    // Uses half the angle because rotating a vector applies the quaternion twice. 90 degrees about
    // up gives about (0, 0.707, 0, 0.707), which turns forward into right. The axis need not be
    // unit length but must not be zero, or the result is no longer a unit quaternion.
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.Normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation that turns z degrees about z, then x about x, then y about y.
    static Quat Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vec3::Up()) * AngleAxis(ex, Vec3::Right()) * AngleAxis(ez, Vec3::Forward());
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    // a * b turns by b first, then by a, and the order matters.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Expands q v q* to v + 2w(u x v) + 2u x (u x v), with u the vector part, which is cheaper
    // than two quaternion products. It holds only for unit quaternions; others also scale the
    // vector.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = u.Cross(v) * 2.0f;
        return v + t * w + u.Cross(t);
    }
    constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
    // The conjugate is the inverse only at unit length, so normalise first if in doubt.
    constexpr Quat Inverse() const { return Conjugate(); }
    constexpr float Dot(Quat o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Removes the drift that long chains of products build up; a length near zero gives the
    // identity.
    Quat Normalized() const {
        float l = std::sqrt(Dot(*this));
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Euler angles in degrees, each in [0, 360), inverse of Euler().
    Vec3 EulerAngles() const {
        // Rotation matrix entries needed for the z-x-y decomposition.
        float m12 = 2.0f * (y * z - w * x);
        // In this rotation order the matrix entry m12 is minus the sine of the x angle.
        float sx = -m12;
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        sx = sx > 1.0f ? 1.0f : (sx < -1.0f ? -1.0f : sx);
        // asin covers only -90 to 90, so other x angles come back in an equivalent form:
        // Euler(100, 0, 0) reads back as about (80, 180, 180), the same rotation.
        float ax = std::asin(sx);
        float ay, az;
        // False within about 0.8 degrees of x = 90 or -90. All four entries below carry the factor
        // cos(x), which is then too small to give usable angles.
        if (std::fabs(sx) < 0.9999f) {
            float m02 = 2.0f * (x * z + w * y);
            float m22 = 1.0f - 2.0f * (x * x + y * y);
            float m10 = 2.0f * (x * y + w * z);
            float m11 = 1.0f - 2.0f * (x * x + z * z);
            // The shared cos(x) is positive here, so it cancels inside atan2 and leaves the pure y
            // angle; z works the same way.
            ay = std::atan2(m02, m22);
            az = std::atan2(m10, m11);
        } else {
            // Gimbal lock: fold the z turn into y.
            float m20 = 2.0f * (x * z - w * y);
            float m00 = 1.0f - 2.0f * (y * y + z * z);
            // With z taken as 0, m00 is cos(y) and m20 is -sin(y).
            ay = std::atan2(-m20, m00);
            az = 0.0f;
        }
        // fmod keeps the sign, so -90 stays negative and becomes 270. A tiny negative angle plus
        // 360 rounds to exactly 360, which the last test turns into 0.
        auto wrap = [](float deg) {
            float r = std::fmod(deg, 360.0f);
            if (r < 0) r += 360.0f;
            if (r >= 360.0f) r -= 360.0f;
            return r;
        };
        return {wrap(ax * kRad2Deg), wrap(ay * kRad2Deg), wrap(az * kRad2Deg)};
    }
};

// Turns at constant speed from a to b; both must be unit quaternions.
inline Quat Slerp(Quat a, Quat b, float t) {
    float d = a.Dot(b);
    // q and -q are the same rotation. Negating one when the dot product is negative makes the
    // blend take the shorter way.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // For nearly equal rotations sin(th) approaches zero and the division below loses precision,
    // so a straight blend is normalised instead.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    // The weights come from the angle between the quaternions: at 90 degrees and t = 0.5 both are
    // about 0.707, which keeps the result at unit length.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Unity-style angle helpers: the shortest signed difference, in (-180, 180].
inline float DeltaAngle(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
    // -340, then 20. Exactly -180 becomes 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}


// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Interpolates angles in degrees along the shortest way round.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * t; }
// Never overshoots for maxDelta >= 0: from 2 towards 10 by 3 gives 5, from 9 it gives 10. A
// negative maxDelta moves away from the target.
inline float MoveTowards(float current, float target, float maxDelta) {
    return std::fabs(target - current) <= maxDelta ? target : current + (target > current ? maxDelta : -maxDelta);
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float l = d.Length();
    // Returning the exact target ends a repeated move cleanly, and the second test avoids dividing
    // by a distance near zero.
    return (l <= maxDelta || l < 1e-12f) ? target : current + d * (maxDelta / l);
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }

// Clamped to 0..1, unlike Lerp. A descending range works too: from 10 to 0, the value 7.5 gives
// 0.25. An empty range gives 0 instead of dividing by zero.
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// The tolerance grows with the larger value: near 1000 it is 0.001, so 1000 and 1000.0005 match.
// The fixed floor of about 9.5e-7 takes over for small values, where a relative tolerance would
// shrink towards nothing.
inline bool Approximately(float a, float b) {
    float m = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * m, 1.1920929e-7f * 8.0f);
}
// t wrapped into [0, length).
inline float Repeat(float t, float length) {
    if (length <= 0) return 0.0f;
    // floor rounds down for negative t as well, so -1 with length 10 gives 9, where fmod would
    // give -1.
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself, which lies outside the range.
    return r >= length ? 0.0f : r;
}
// t bounced between 0 and length.
inline float PingPong(float t, float length) {
    // Folds a period of twice the length: with length 3, t = 4 is one past the top and gives 2.
    float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}
constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline Vec2 Normalized(Vec2 v) {
    float l = v.Length();
    return l > 1e-12f ? Vec2{v.x / l, v.y / l} : Vec2{};
}
// Unsigned angle in degrees between two directions.
inline float Angle(Vec3 a, Vec3 b) {
    // A zero vector normalises to zero, so its dot product is 0 and the angle comes out as 90
    // degrees.
    float d = a.Normalized().Dot(b.Normalized());
    // Keeps rounding from taking acos out of its domain.
    d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
    return std::acos(d) * kRad2Deg;
}
// Removes the part of v along the normal. The normal must have unit length, since a longer one
// would subtract too much.
constexpr Vec3 ProjectOnPlane(Vec3 v, Vec3 unitNormal) { return v - unitNormal * v.Dot(unitNormal); }

// The rotation that turns direction `from` onto direction `to` by the shortest arc.
inline Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = from.Normalized(), t = to.Normalized();
    float d = f.Dot(t);
    if (d > 0.999999f) return Quat::Identity();
    // Opposite directions have no single shortest arc, and the formula at the end would be nearly
    // all zeros. Any axis perpendicular to f serves for the half turn; Right cross f vanishes when
    // f lies along x, so Up takes over there.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::Right().Cross(f);
        if (axis.SqrLength() < 1e-6f) axis = Vec3::Up().Cross(f);
        return Quat::AngleAxis(180.0f, axis);
    }
    Vec3 c = f.Cross(t);
    // Cross product and 1 + cosine are the wanted quaternion up to scale, so normalising replaces
    // the trigonometry. For perpendicular directions the cross product has length 1 and w is 1,
    // giving 0.707 for each.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// Angle in degrees between two rotations.
inline float Angle(Quat a, Quat b) {
    // The absolute value treats q and -q as the same rotation, so the result stays within 0 to
    // 180.
    float d = std::fabs(a.Dot(b));
    d = d > 1.0f ? 1.0f : d;
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the 2.
    return 2.0f * std::acos(d) * kRad2Deg;
}

// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
inline Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up()) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Quat::Identity();
    Vec3 r = up.Cross(f);
    // Reached when up is zero or parallel to forward. World up replaces it unless forward itself
    // is nearly vertical, where z does: looking straight up with the default up gives +z as the
    // resulting up.
    if (r.SqrLength() < 1e-12f) r = (std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward()).Cross(f);
    r = r.Normalized();
    // Recomputed from the two perpendicular unit axes, so u is unit length even when the given up
    // was tilted.
    Vec3 u = f.Cross(r);
    // Columns r, u, f form the rotation matrix; convert it to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch takes the root for a component known not to be small, so the divisions by s stay
    // accurate. Here the trace is 4w^2 - 1, which makes s equal to 4w; the other branches do the
    // same for x, y or z, by the largest diagonal entry.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

// 4x4 matrix, column-major (m[column * 4 + row]) so that m can be handed to OpenGL as is.
struct Mat4 {
    // Starts as the identity, so the factories below write only the entries that differ.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr float& At(int row, int col) { return m[col * 4 + row]; }
    constexpr float At(int row, int col) const { return m[col * 4 + row]; }
    const float* Data() const { return m; }

    static constexpr Mat4 Identity() { return {}; }
    static constexpr Mat4 Zero() {
        Mat4 r;
        for (float& v : r.m) v = 0;
        return r;
    }
    static constexpr Mat4 Translate(Vec3 t) {
        Mat4 r;
        // Column 3 holds the translation, which lands in m[12] to m[14].
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }
    static constexpr Mat4 Scale(Vec3 s) {
        Mat4 r;
        r.At(0, 0) = s.x;
        r.At(1, 1) = s.y;
        r.At(2, 2) = s.z;
        return r;
    }
    static constexpr Mat4 Rotate(Quat q) {
        Mat4 r;
        // The columns of a rotation matrix are the images of the three axes.
        Vec3 cx = q * Vec3::Right(), cy = q * Vec3::Up(), cz = q * Vec3::Forward();
        r.At(0, 0) = cx.x; r.At(1, 0) = cx.y; r.At(2, 0) = cx.z;
        r.At(0, 1) = cy.x; r.At(1, 1) = cy.y; r.At(2, 1) = cy.z;
        r.At(0, 2) = cz.x; r.At(1, 2) = cz.y; r.At(2, 2) = cz.z;
        return r;
    }
    // Translation * rotation * scale, as a node's local-to-parent matrix.
    static constexpr Mat4 TRS(Vec3 t, Quat q, Vec3 s) { return Translate(t) * Rotate(q) * Scale(s); }
    // OpenGL-style perspective projection (right-handed eye space looking down -z, clip z in [-w, w]).
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
        // Starts from zero, not the identity, because the bottom right entry must be 0 for w to
        // depend on depth alone.
        Mat4 r = Zero();
        // Cotangent of half the vertical field of view: 90 degrees gives 1, and a narrower view
        // gives more, which magnifies.
        float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        // These two entries send -zNear to -1 and -zFar to 1 after the divide. With near 1 and far
        // 3 they are -2 and -3: z = -1 gives -1 over w = 1, z = -3 gives 3 over w = 3. The two
        // distances must differ.
        r.At(2, 2) = (zFar + zNear) / (zNear - zFar);
        r.At(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
        // Makes w equal to -z, the distance in front of the eye, so the later divide shrinks far
        // things.
        r.At(3, 2) = -1.0f;
        return r;
    }
    static constexpr Mat4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
        Mat4 r;
        // Maps each range onto -1..1: left 0 and right 10 give a scale of 0.2 and an offset of -1,
        // so 0 goes to -1 and 10 to 1. Opposite sides must differ.
        r.At(0, 0) = 2.0f / (right - left);
        r.At(1, 1) = 2.0f / (top - bottom);
        r.At(2, 2) = -2.0f / (zFar - zNear);
        r.At(0, 3) = -(right + left) / (right - left);
        r.At(1, 3) = -(top + bottom) / (top - bottom);
        r.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    constexpr Mat4 operator*(const Mat4& o) const {
        // Sums into a separate matrix, so assigning the product back to one of its operands works.
        Mat4 r = Zero();
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }
    constexpr Vec4 operator*(Vec4 v) const {
        return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
                At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
                At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
                At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
    }
    // Point transform with the perspective divide.
    constexpr Vec3 MultiplyPoint(Vec3 p) const {
        Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
        // When w is 0 the point has no finite image; the undivided coordinates are returned.
        float w = r.w != 0.0f ? r.w : 1.0f;
        return {r.x / w, r.y / w, r.z / w};
    }
    // Affine point transform (ignores the bottom row).
    constexpr Vec3 MultiplyPoint3x4(Vec3 p) const {
        Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
        return {r.x, r.y, r.z};
    }
    constexpr Vec3 MultiplyVector(Vec3 v) const {
        // With w = 0 the translation column drops out, as it should for directions and offsets.
        // Scale still applies, so a unit vector may come back with another length.
        Vec4 r = *this * Vec4{v.x, v.y, v.z, 0.0f};
        return {r.x, r.y, r.z};
    }
    constexpr Mat4 Transposed() const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r.At(row, c) = At(c, row);
        return r;
    }
    // General inverse; a singular matrix yields the identity.
    Mat4 Inverse() const;
};

// Computes the adjugate and divides it by the determinant. The cofactors go to a local array
// already transposed, so the source entries stay intact until all sixteen are done.
inline Mat4 Mat4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first four stored entries, reusing cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // An absolute threshold, so very small scales count as singular too: a uniform scale of 1e-11
    // has determinant 1e-33 and yields the identity.
    if (std::fabs(det) < 1e-30f) return r;
    float id = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
    return r;
}

// A half-line: origin and unit direction.
struct Ray {
    Vec3 origin;
    // Public, so code that writes it directly must keep it at unit length itself; only the
    // two-argument constructor normalises.
    Vec3 direction{0, 0, 1};
    constexpr Ray() = default;
    Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
    // With a unit direction the parameter is a true distance; negative values give points behind
    // the origin.
    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace plexo::engine
