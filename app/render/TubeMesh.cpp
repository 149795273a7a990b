#include "app/render/TubeMesh.h"

#include <algorithm>
#include <cmath>

namespace plexo::app {
namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 AnyPerpendicular(glm::vec3 t) {
    glm::vec3 a = std::fabs(t.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(t, a));
}

// One span of a centripetal Catmull-Rom curve (Barry–Goldman form).
glm::vec3 CatmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float u) {
    auto knot = [](glm::vec3 a, glm::vec3 b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); };
    float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    float t = t1 + (t2 - t1) * u;
    glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

std::vector<glm::vec3> Tangents(const std::vector<glm::vec3>& path) {
    std::vector<glm::vec3> t(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        glm::vec3 a = path[i > 0 ? i - 1 : i];
        glm::vec3 b = path[i + 1 < path.size() ? i + 1 : i];
        glm::vec3 d = b - a;
        float l = glm::length(d);
        t[i] = l > 1e-7f ? d / l : (i > 0 ? t[i - 1] : glm::vec3(1, 0, 0));
    }
    return t;
}

}  // namespace

std::vector<glm::vec3> SmoothPath(const std::vector<glm::vec3>& points, int samplesPerSpan) {
    std::vector<glm::vec3> p;
    p.reserve(points.size());
    for (const auto& q : points) {
        if (p.empty() || glm::length(q - p.back()) > 1e-5f) p.push_back(q);
    }
    if (p.size() < 3 || samplesPerSpan <= 1) return p;
    std::vector<glm::vec3> out;
    out.reserve((p.size() - 1) * samplesPerSpan + 1);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        glm::vec3 p0 = i > 0 ? p[i - 1] : 2.0f * p[0] - p[1];
        glm::vec3 p3 = i + 2 < p.size() ? p[i + 2] : 2.0f * p[i + 1] - p[i];
        out.push_back(p[i]);
        for (int k = 1; k < samplesPerSpan; ++k) {
            out.push_back(CatmullRom(p0, p[i], p[i + 1], p3, float(k) / float(samplesPerSpan)));
        }
    }
    out.push_back(p.back());
    return out;
}

void AppendTube(const std::vector<glm::vec3>& path, float radius, glm::vec4 color, const TubeSettings& s,
                std::vector<LitVertex>& vertices, std::vector<uint32_t>& indices) {
    if (path.empty() || s.sides < 3) return;
    const int sides = s.sides;
    std::vector<glm::vec3> tangent = Tangents(path);

    // Rings: the rounded start, one per path point, the rounded end.
    struct Ring {
        glm::vec3 center, normal, binormal, tangent;
        float radius;
        float normalTilt;  // how far the surface normal leans along the tangent
    };
    std::vector<Ring> rings;
    rings.reserve(path.size() + 2 * s.capRings);
    glm::vec3 n = AnyPerpendicular(tangent[0]);
    auto addCap = [&](glm::vec3 c, glm::vec3 t, glm::vec3 nn, float dir, bool reverse) {
        std::vector<Ring> cap;
        for (int k = s.capRings; k >= 1; --k) {
            float phi = 0.5f * kPi * float(k) / float(s.capRings + 1);
            cap.push_back({c + t * (dir * radius * std::sin(phi)), nn, glm::cross(t, nn), t, radius * std::cos(phi),
                           dir * std::sin(phi)});
        }
        if (reverse) std::reverse(cap.begin(), cap.end());
        rings.insert(rings.end(), cap.begin(), cap.end());
    };
    addCap(path[0], tangent[0], n, -1.0f, false);
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            // Parallel transport: rotate the previous normal by the turn of the tangent.
            glm::vec3 axis = glm::cross(tangent[i - 1], tangent[i]);
            float sa = glm::length(axis);
            if (sa > 1e-6f) {
                axis /= sa;
                float ca = glm::clamp(glm::dot(tangent[i - 1], tangent[i]), -1.0f, 1.0f);
                float ang = std::atan2(sa, ca);
                n = n * std::cos(ang) + glm::cross(axis, n) * std::sin(ang) + axis * glm::dot(axis, n) * (1 - std::cos(ang));
            }
            n = glm::normalize(n - tangent[i] * glm::dot(n, tangent[i]));
        }
        rings.push_back({path[i], n, glm::cross(tangent[i], n), tangent[i], radius, 0.0f});
    }
    addCap(path.back(), tangent.back(), n, 1.0f, true);

    const uint32_t base = uint32_t(vertices.size());
    for (const Ring& r : rings) {
        float lean = r.normalTilt;
        float around = std::sqrt(std::max(0.0f, 1 - lean * lean));
        for (int j = 0; j < sides; ++j) {
            float a = 2 * kPi * float(j) / float(sides);
            glm::vec3 radial = r.normal * std::cos(a) + r.binormal * std::sin(a);
            vertices.push_back({r.center + radial * r.radius, glm::normalize(radial * around + r.tangent * lean), color});
        }
    }
    // Tips: one vertex closing each end.
    const uint32_t tipStart = uint32_t(vertices.size());
    vertices.push_back({path[0] - tangent[0] * radius, -tangent[0], color});
    const uint32_t tipEnd = uint32_t(vertices.size());
    vertices.push_back({path.back() + tangent.back() * radius, tangent.back(), color});

    const uint32_t ringCount = uint32_t(rings.size());
    for (uint32_t r = 0; r + 1 < ringCount; ++r) {
        for (int j = 0; j < sides; ++j) {
            uint32_t j1 = uint32_t((j + 1) % sides);
            uint32_t a = base + r * sides + j, b = base + r * sides + j1;
            uint32_t c = base + (r + 1) * sides + j, d = base + (r + 1) * sides + j1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    for (int j = 0; j < sides; ++j) {
        uint32_t j1 = uint32_t((j + 1) % sides);
        indices.insert(indices.end(), {tipStart, base + j, base + j1});
        uint32_t last = base + (ringCount - 1) * sides;
        indices.insert(indices.end(), {tipEnd, last + j1, last + j});
    }
}

void AppendRopeShadow(const std::vector<glm::vec3>& path, float radius, float planeY, const ShadowSettings& s,
                      std::vector<FlatVertex>& vertices, std::vector<uint32_t>& indices) {
    if (path.size() < 2) return;
    const float lift = 0.002f;
    // Each path point gives three vertices across the ribbon: faded edge,
    // dark centre, faded edge. Blending then gives the soft penumbra.
    // The ribbon follows the shadow's own centre line on the board (which
    // leans away from the light as the rope rises), so its sides stay across
    // that line even where the rope climbs over another.
    // Heights are smoothed and may change only slowly along the rope: where
    // a rope climbs steeply (over another rope or a pin) the leaning centre
    // line would otherwise double back on itself and fold the ribbon into
    // dark slivers.
    const size_t n = path.size();
    std::vector<float> height(n);
    for (size_t i = 0; i < n; ++i) height[i] = std::max(0.0f, path[i].y - planeY);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> h = height;
        for (size_t i = 0; i < n; ++i) {
            float sum = 0;
            int count = 0;
            for (size_t j = i >= 3 ? i - 3 : 0; j <= std::min(n - 1, i + 3); ++j, ++count) sum += h[j];
            height[i] = sum / float(count);
        }
    }
    const float lean = std::max(glm::length(s.slant), 1e-6f);
    for (int dir = 0; dir < 2; ++dir) {
        for (size_t k = 1; k < n; ++k) {
            const size_t i = dir == 0 ? k : n - 1 - k, prev = dir == 0 ? k - 1 : n - k;
            const float step = glm::length(glm::vec2(path[i].x - path[prev].x, path[i].z - path[prev].z));
            const float most = 0.5f * step / lean;
            height[i] = std::clamp(height[i], height[prev] - most, height[prev] + most);
        }
    }
    std::vector<glm::vec2> centre(n);
    for (size_t i = 0; i < n; ++i) centre[i] = glm::vec2(path[i].x, path[i].z) + s.slant * height[i];
    // On the inside of a bend the ribbon's edge must not reach past the bend's
    // centre, or its triangles fold over and darken in slivers: that side is
    // held to the bend's radius (the tightest of each point and its neighbours).
    std::vector<float> bend(n, 0.0f);  // signed curvature: > 0 turns left
    for (size_t i = 1; i + 1 < n; ++i) {
        const glm::vec2 e1 = centre[i] - centre[i - 1], e2 = centre[i + 1] - centre[i];
        const float l = 0.5f * (glm::length(e1) + glm::length(e2));
        if (l < 1e-6f) continue;
        const float angle = std::atan2(e1.x * e2.y - e1.y * e2.x, glm::dot(e1, e2));
        bend[i] = angle / l;
    }
    auto innerLimit = [&](size_t i, float sign) {
        float k = 0;
        for (size_t j = i > 0 ? i - 1 : 0; j <= std::min(n - 1, i + 1); ++j) k = std::max(k, sign * bend[j]);
        return k > 1e-6f ? 0.8f / k : 1e9f;
    };
    const uint32_t base = uint32_t(vertices.size());
    glm::vec2 lastSide{1, 0};
    for (size_t i = 0; i < path.size(); ++i) {
        const float h = height[i];
        const glm::vec2 c = centre[i];
        glm::vec2 d = centre[std::min(i + 1, path.size() - 1)] - centre[i > 0 ? i - 1 : 0];
        float dl = glm::length(d);
        glm::vec2 side = dl > 1e-6f ? glm::vec2(-d.y, d.x) / dl : lastSide;
        // A side that flips from one point to the next folds the ribbon into
        // a dark sliver; keep it turning the same way.
        bool flipped = false;
        if (i > 0 && glm::dot(side, lastSide) < 0) side = -side, flipped = true;
        lastSide = side;
        float half = radius * 1.8f + s.spreadPerUnit * h;
        float alpha = std::max(0.0f, s.baseAlpha - s.fadePerUnit * h) * glm::clamp(radius / (half * 0.6f), 0.0f, 1.0f);
        // side points left of the centre line's direction unless flipped.
        const float leftSign = flipped ? -1.0f : 1.0f;
        const float halfLeft = std::min(half, innerLimit(i, leftSign));
        const float halfRight = std::min(half, innerLimit(i, -leftSign));
        glm::vec2 l = c + side * halfLeft, r = c - side * halfRight;
        vertices.push_back({{l.x, planeY + lift, l.y}, {0, 0, 0, 0}});
        vertices.push_back({{c.x, planeY + lift, c.y}, {0, 0, 0, alpha}});
        vertices.push_back({{r.x, planeY + lift, r.y}, {0, 0, 0, 0}});
    }
    for (uint32_t i = 0; i + 1 < path.size(); ++i) {
        uint32_t a = base + i * 3, b = a + 3;
        indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1, a + 1, b + 1, a + 2, a + 2, b + 1, b + 2});
    }
}

void AppendBlobShadow(glm::vec3 center, float radius, float planeY, const ShadowSettings& s,
                      std::vector<FlatVertex>& vertices, std::vector<uint32_t>& indices) {
    const int sides = 20;
    float h = std::max(0.0f, center.y - planeY);
    glm::vec2 c = glm::vec2(center.x, center.z) + s.slant * h;
    float r = radius * 1.5f + s.spreadPerUnit * h * 0.5f;
    float alpha = std::max(0.0f, s.baseAlpha * 1.3f - s.fadePerUnit * h);
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back({{c.x, planeY + 0.001f, c.y}, {0, 0, 0, alpha}});
    for (int j = 0; j < sides; ++j) {
        float a = 2 * kPi * float(j) / float(sides);
        vertices.push_back({{c.x + std::cos(a) * r, planeY + 0.001f, c.y + std::sin(a) * r}, {0, 0, 0, 0}});
    }
    for (int j = 0; j < sides; ++j) {
        indices.insert(indices.end(), {base, base + 1 + uint32_t(j), base + 1 + uint32_t((j + 1) % sides)});
    }
}

}  // namespace plexo::app
