/*
 * Builds board models by appending transformed, coloured vertices and triangle indices to a shared
 * MeshData. The primitives go through a Placer, which notes where its own vertices begin, so they
 * can be added to one mesh in turn. They pay no heed to triangle order; FixWinding settles that
 * from the vertex normals, so it has to run after the last primitive is added.
 */
#include "app/render/Meshes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace plexo::app {
namespace {

constexpr float kPi = 3.14159265358979f;

// Holds one primitive's placement and the mesh size at its start. Indices given to T count from
// that start, so a Placer must be made before its primitive's first vertex is pushed.
struct Placer {
    MeshData& mesh;
    glm::mat4 xf;
    glm::mat3 nxf;
    glm::vec4 color;
    uint32_t base;
    // Normals use the inverse transpose of the upper 3x3, which keeps them perpendicular to the
    // surface under uneven scaling and drops the translation. The matrix must be invertible, so a
    // scale of zero on an axis is not allowed.
    Placer(MeshData& m, const glm::mat4& x, glm::vec4 c)
        : mesh(m), xf(x), nxf(glm::transpose(glm::inverse(glm::mat3(x)))), color(c), base(uint32_t(m.vertices.size())) {}
    void V(glm::vec3 p, glm::vec3 n) {
        mesh.vertices.push_back({glm::vec3(xf * glm::vec4(p, 1)), glm::normalize(nxf * n), color});
    }
    void T(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {base + a, base + b, base + c}); }
    // Two triangles per cell of a (rows + 1) x (cols + 1) vertex grid laid
    // out row by row from `base`.
    void Grid(uint32_t rows, uint32_t cols) {
        // A row holds cols + 1 vertices, so the vertex below a is a + row. With cols = 16, cell
        // (1, 0) has a = 17 and joins 17, 18, 34 and 35.
        uint32_t row = cols + 1;
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < cols; ++x) {
                uint32_t a = y * row + x;
                T(a, a + row, a + 1);
                T(a + 1, a + row, a + row + 1);
            }
        }
    }
    // Rings of a sphere from the top pole down to polar angle `vMax`, each
    // ring `sides + 1` vertices so the seam closes with its own normals.
    void LatLong(float r, int sides, int rings, float vMax) {
        for (int y = 0; y <= rings; ++y) {
            float v = vMax * float(y) / float(rings);
            for (int x = 0; x <= sides; ++x) {
                float u = 2 * kPi * float(x) / float(sides);
                // On a sphere about the origin the unit direction is also the normal, so one
                // vector serves for both.
                glm::vec3 n(std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u));
                V(n * r, n);
            }
        }
    }
};

}  // namespace

// Wall and caps have separate vertices because the rim needs a sideways normal for the wall and a
// vertical one for the cap; sharing them would smear the shading over the edge.
void AddCylinder(MeshData& mesh, const glm::mat4& xf, float r, float h, int sides, glm::vec4 color) {
    Placer p(mesh, xf, color);
    for (int i = 0; i < sides; ++i) {
        float a = 2 * kPi * float(i) / float(sides);
        glm::vec3 d(std::cos(a), 0, std::sin(a));
        p.V(d * r, d);
        p.V(d * r + glm::vec3(0, h, 0), d);
    }
    // The wall takes 2 * sides vertices, foot at even and top at odd indices, then each cap is a
    // centre followed by its rim. For 16 sides the top centre is 32, the bottom centre 49, and 66
    // vertices are used in all.
    uint32_t top = uint32_t(2 * sides), bottom = top + 1 + uint32_t(sides);
    p.V({0, h, 0}, {0, 1, 0});
    for (int i = 0; i < sides; ++i) {
        float a = 2 * kPi * float(i) / float(sides);
        p.V(glm::vec3(std::cos(a) * r, h, std::sin(a) * r), {0, 1, 0});
    }
    p.V({0, 0, 0}, {0, -1, 0});
    for (int i = 0; i < sides; ++i) {
        float a = 2 * kPi * float(i) / float(sides);
        p.V(glm::vec3(std::cos(a) * r, 0, std::sin(a) * r), {0, -1, 0});
    }
    for (uint32_t i = 0; i < uint32_t(sides); ++i) {
        // The last side wraps to vertex 0, as the rim has no repeated seam vertex.
        uint32_t j = (i + 1) % uint32_t(sides);
        p.T(2 * i, 2 * j, 2 * i + 1);
        p.T(2 * j, 2 * j + 1, 2 * i + 1);
        p.T(top, top + 1 + i, top + 1 + j);
        p.T(bottom, bottom + 1 + i, bottom + 1 + j);
    }
}

void AddSphere(MeshData& mesh, const glm::mat4& xf, float r, int sides, glm::vec4 color) {
    Placer p(mesh, xf, color);
    // Half as many rings as sides gives equal angular steps both ways: 16 sides make 8 rings of
    // 22.5 degrees. Below 2 sides there would be no rings and LatLong would divide by zero.
    int rings = sides / 2;
    p.LatLong(r, sides, rings, kPi);
    p.Grid(uint32_t(rings), uint32_t(sides));
}

void AddBox(MeshData& mesh, const glm::mat4& xf, glm::vec3 s, glm::vec4 color) {
    Placer p(mesh, xf, color);
    glm::vec3 h = s * 0.5f;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        glm::vec3 n = normals[f];
        // Any axis not parallel to the normal will do for u; y is used except on the top and
        // bottom faces, where the cross product would vanish.
        glm::vec3 u = std::fabs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 w = glm::cross(n, u);
        uint32_t b = uint32_t(f * 4);
        for (int k = 0; k < 4; ++k) {
            // The signs walk round the face's edge, (-,-), (+,-), (+,+), (-,+), so the triangles
            // 0-1-2 and 0-2-3 cover it without crossing.
            float su = (k == 0 || k == 3) ? -1.0f : 1.0f, sw = k < 2 ? -1.0f : 1.0f;
            p.V((n + u * su + w * sw) * h, n);
        }
        p.T(b, b + 1, b + 2);
        p.T(b, b + 2, b + 3);
    }
}

void AddTorus(MeshData& mesh, const glm::mat4& xf, float major, float minor, float arc, int sides, glm::vec4 color) {
    Placer p(mesh, xf, color);
    // Segments scale with the swept angle so that short arcs stay as smooth as long ones: with 16
    // sides a full turn gets 32 segments and a quarter turn 8, never fewer than 3.
    int segs = std::max(3, int(float(sides) * 2 * arc / (2 * kPi)));
    int around = std::max(6, sides / 2);
    for (int i = 0; i <= segs; ++i) {
        float a = arc * float(i) / float(segs);
        glm::vec3 c(std::cos(a) * major, 0, std::sin(a) * major);
        // Normalising needs a major radius other than zero. The tube's cross-section lies in the
        // plane of this direction and y, and its ends are left open when the arc is not a full
        // turn.
        glm::vec3 out = glm::normalize(c);
        for (int j = 0; j <= around; ++j) {
            float b = 2 * kPi * float(j) / float(around);
            glm::vec3 n = out * std::cos(b) + glm::vec3(0, 1, 0) * std::sin(b);
            p.V(c + n * minor, n);
        }
    }
    p.Grid(uint32_t(segs), uint32_t(around));
}

void AddRoundedSlab(MeshData& mesh, const glm::mat4& xf, glm::vec2 size, float corner, float thickness, glm::vec4 color) {
    Placer p(mesh, xf, color);
    const int perCorner = 8;
    glm::vec2 h = size * 0.5f;
    // A radius above half the shorter side would push the corner centres past each other. A 4 by 1
    // slab asked for 0.8 gets 0.5, which makes its short ends half circles.
    corner = std::min(corner, std::min(h.x, h.y));
    std::vector<glm::vec2> outline;
    const glm::vec2 centres[4] = {{h.x - corner, h.y - corner}, {-h.x + corner, h.y - corner},
                                  {-h.x + corner, -h.y + corner}, {h.x - corner, -h.y + corner}};
    // Each corner sweeps its own quarter turn, both ends included, giving 4 * 9 = 36 points. The
    // straight edges come from joining one corner's last point to the next one's first.
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k <= perCorner; ++k) {
            float a = kPi * 0.5f * (float(c) + float(k) / float(perCorner));
            outline.push_back(centres[c] + glm::vec2(std::cos(a), std::sin(a)) * corner);
        }
    }
    const uint32_t n = uint32_t(outline.size());
    p.V({0, 0, 0}, {0, 1, 0});
    for (auto o : outline) p.V({o.x, 0, o.y}, {0, 1, 0});
    // The top is a fan round vertex 0, which works because the outline is convex. No underside is
    // built.
    for (uint32_t i = 0; i < n; ++i) p.T(0, 1 + i, 1 + (i + 1) % n);
    uint32_t wall = 1 + n;
    for (auto o : outline) {
        glm::vec3 nn;
        // The wall's normal points away from the nearest corner centre.
        float best = 1e9f;
        for (auto c : centres) {
            float dist = glm::length(o - c);
            if (dist < best) {
                best = dist;
                glm::vec2 dir = o - c;
                // With a corner radius of 0 the point sits on its centre and has no direction to
                // normalise, so an upward normal stands in for what would be NaN.
                nn = glm::length(dir) > 1e-6f ? glm::normalize(glm::vec3(dir.x, 0, dir.y)) : glm::vec3(0, 1, 0);
            }
        }
        p.V({o.x, 0, o.y}, nn);
        p.V({o.x, -thickness, o.y}, nn);
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        p.T(wall + 2 * i, wall + 2 * j, wall + 2 * i + 1);
        p.T(wall + 2 * j, wall + 2 * j + 1, wall + 2 * i + 1);
    }
}

void AddAnnulus(MeshData& mesh, const glm::mat4& xf, float inner, float outer, int sides, glm::vec4 color) {
    Placer p(mesh, xf, color);
    for (int i = 0; i < sides; ++i) {
        float a = 2 * kPi * float(i) / float(sides);
        glm::vec3 d(std::cos(a), 0, std::sin(a));
        p.V(d * inner, {0, 1, 0});
        p.V(d * outer, {0, 1, 0});
    }
    for (uint32_t i = 0; i < uint32_t(sides); ++i) {
        uint32_t j = (i + 1) % uint32_t(sides);
        // With inner 0 both inner vertices lie at the centre and this triangle has no area, so
        // only the other one is kept.
        if (inner > 0) p.T(2 * i, 2 * j, 2 * i + 1);
        p.T(2 * j, 2 * j + 1, 2 * i + 1);
    }
}

void AddDome(MeshData& mesh, const glm::mat4& xf, float r, int sides, glm::vec4 color) {
    Placer p(mesh, xf, color);
    // A quarter as many rings as sides matches AddSphere's angular step over half the height, with
    // at least 2 so that small domes still curve.
    int rings = std::max(2, sides / 4);
    p.LatLong(r, sides, rings, 0.5f * kPi);
    p.Grid(uint32_t(rings), uint32_t(sides));
}

void FixWinding(MeshData& mesh) {
    // Culling keeps triangles whose geometric normal (b − a) × (c − a) points
    // into the surface: with our left-handed view that is the face turned to
    // the camera (see BoardPass).
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const auto& a = mesh.vertices[mesh.indices[t]];
        const auto& b = mesh.vertices[mesh.indices[t + 1]];
        const auto& c = mesh.vertices[mesh.indices[t + 2]];
        glm::vec3 g = glm::cross(b.pos - a.pos, c.pos - a.pos);
        // Three upward normals on (0,0,0), (0,0,1), (1,0,0) give g = (0,1,0) and a dot of 3, so
        // the last two indices are swapped. The swap negates g, so a second run changes nothing,
        // and mirrored placements come out right because positions and normals are already
        // transformed.
        if (glm::dot(g, a.normal + b.normal + c.normal) > 0) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

}  // namespace plexo::app
