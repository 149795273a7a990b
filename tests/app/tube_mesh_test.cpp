/*
 * Checks generated geometry by measuring vertices and indices, without drawing anything. Rope
 * points usually pass through SmoothPath first, and AppendTube or AppendRopeShadow then builds a
 * surface along the result. The tube tests find a vertex by its ring and side, so they depend on
 * the order in which AppendTube stores rings. Triangle direction matters throughout: tubes and
 * solids must all face the way the renderer keeps, while a shadow ribbon only has to agree with
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/render/Meshes.h"
#include "app/render/TubeMesh.h"

namespace plexo::app {
namespace {

// Points on a circle of radius 2 spanning 3 radians, a little under half a turn. The height cycles
// through 0.3, 0.4 and 0.5 so the path is not flat. n must be at least 2, because n - 1 is the
// divisor.
std::vector<glm::vec3> Arc(int n) {
    std::vector<glm::vec3> p;
    for (int i = 0; i < n; ++i) {
        float a = float(i) / float(n - 1) * 3.0f;
        p.push_back({std::cos(a) * 2.0f, 0.3f + 0.1f * float(i % 3), std::sin(a) * 2.0f});
    }
    return p;
}

TEST(SmoothPath, PassesThroughEveryParticleAndDropsRepeats) {
    std::vector<glm::vec3> pts = Arc(10);
    pts.insert(pts.begin() + 4, pts[4]);  // a repeated particle (a spooled-in slot)
    std::vector<glm::vec3> path = SmoothPath(pts, 4);
    // Ten distinct points make 9 spans of 4 steps plus the end point, 37 in all; keeping the
    // repeat as a span would give 41. Particle i therefore lies at path[i * 4].
    ASSERT_EQ(path.size(), size_t(9 * 4 + 1));
    std::vector<glm::vec3> unique = Arc(10);
    for (size_t i = 0; i < unique.size(); ++i) {
        EXPECT_NEAR(glm::length(path[i * 4] - unique[i]), 0.0f, 1e-5f) << i;
    }
    // Samples between particles stay close to the polyline (no overshoot loops).
    for (size_t i = 0; i + 1 < unique.size(); ++i) {
        float span = glm::length(unique[i + 1] - unique[i]);
        for (int k = 1; k < 4; ++k) {
            EXPECT_LT(glm::length(path[i * 4 + size_t(k)] - unique[i]), span * 1.5f);
        }
    }
}

TEST(SmoothPath, ShortInputIsReturnedAsIs) {
    EXPECT_TRUE(SmoothPath({}, 3).empty());
    std::vector<glm::vec3> two = {{0, 0, 0}, {1, 0, 0}};
    // Two points are not subdivided; 3 steps over the one span would have given 4 points.
    EXPECT_EQ(SmoothPath(two, 3).size(), 2u);
}

TEST(AppendTube, SurfaceSitsAtTheRadiusWithOutwardNormals) {
    std::vector<glm::vec3> path = SmoothPath(Arc(37), 3);
    std::vector<LitVertex> v;
    std::vector<uint32_t> idx;
    TubeSettings s;
    const float r = 0.1f;
    AppendTube(path, r, {1, 0, 0, 1}, s, v, idx);
    // Each path point has one ring of s.sides vertices, and each end adds capRings more. The 2
    // added below are single vertices outside the rings.
    size_t rings = path.size() + 2 * size_t(s.capRings);
    ASSERT_EQ(v.size(), rings * size_t(s.sides) + 2);
    ASSERT_EQ(idx.size() % 3, 0u);
    for (uint32_t i : idx) ASSERT_LT(i, v.size());
    // Body vertices lie at the radius from their path point, normal outward.
    for (size_t p = 0; p < path.size(); ++p) {
        for (int j = 0; j < s.sides; ++j) {
            // The rings of the first cap come before the body, so path point p owns ring capRings
            // + p.
            const LitVertex& x = v[(size_t(s.capRings) + p) * size_t(s.sides) + size_t(j)];
            glm::vec3 d = x.pos - path[p];
            EXPECT_NEAR(glm::length(d), r, 1e-4f);
            EXPECT_GT(glm::dot(glm::normalize(d), x.normal), 0.99f);
        }
    }
    // Every triangle winds the way the renderer keeps (geometric normal into
    // the tube), so back-face culling never hides the visible side. A gentle
    // helix: where a bend is tighter than the radius the surface folds anyway.
    v.clear();
    idx.clear();
    std::vector<glm::vec3> helix;
    for (int i = 0; i < 37; ++i) helix.push_back({std::cos(i * 0.15f) * 2, 0.02f * float(i), std::sin(i * 0.15f) * 2});
    AppendTube(SmoothPath(helix, 3), r, {1, 0, 0, 1}, s, v, idx);
    int wrong = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const auto &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        glm::vec3 g = glm::cross(b.pos - a.pos, c.pos - a.pos);
        // A triangle with almost no area has no reliable direction, so it is not judged.
        if (glm::length(g) < 1e-10f) continue;
        // The vertex normals point outward, so a positive product means the triangle faces outward
        // too, against the winding the renderer keeps.
        if (glm::dot(g, a.normal + b.normal + c.normal) > 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AppendTube, SharpBendDoesNotTwist) {
    // A hairpin: parallel transport keeps neighbouring ring normals close.
    std::vector<glm::vec3> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0.2f}, {1, 0, 0.2f}, {0, 0, 0.2f}};
    std::vector<glm::vec3> path = SmoothPath(p, 4);
    std::vector<LitVertex> v;
    std::vector<uint32_t> idx;
    TubeSettings s;
    AppendTube(path, 0.05f, {1, 1, 1, 1}, s, v, idx);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // Compares side 0 of neighbouring rings. The bend itself turns the normals, so the limit
        // is loose: 0.3 allows about 72 degrees between two rings.
        glm::vec3 n0 = v[(size_t(s.capRings) + i) * size_t(s.sides)].normal;
        glm::vec3 n1 = v[(size_t(s.capRings) + i + 1) * size_t(s.sides)].normal;
        EXPECT_GT(glm::dot(n0, n1), 0.3f) << "ring " << i;
    }
}

TEST(Shadows, FallOnThePlaneAndFadeWithHeight) {
    ShadowSettings s;
    std::vector<FlatVertex> low, high;
    std::vector<uint32_t> idx;
    // The two blobs differ only in height, 0.1 against 0.6, so any difference in alpha comes from
    // that.
    AppendBlobShadow({0, 0.1f, 0}, 0.2f, 0.0f, s, low, idx);
    AppendBlobShadow({0, 0.6f, 0}, 0.2f, 0.0f, s, high, idx);
    for (const auto& x : low) EXPECT_NEAR(x.pos.y, 0.0f, 0.01f);
    EXPECT_GT(low[0].color.w, high[0].color.w);
    // Edges are fully faded: the penumbra is soft.
    EXPECT_EQ(low[1].color.w, 0.0f);
    std::vector<FlatVertex> rope;
    std::vector<uint32_t> ridx;
    AppendRopeShadow({{0, 0.2f, 0}, {1, 0.2f, 0}, {2, 0.2f, 0}}, 0.1f, 0.0f, s, rope, ridx);
    // Three vertices for each of the 3 path points: the middle one carries the shadow and the
    // outer ones fade to nothing.
    ASSERT_EQ(rope.size(), 9u);
    EXPECT_GT(rope[1].color.w, 0.0f);
    EXPECT_EQ(rope[0].color.w, 0.0f);
    // Two spans of 12 indices, which is 4 triangles each: a quad on either side of the centre
    // line.
    EXPECT_EQ(ridx.size(), 2u * 12u);
}

// A rope bending tighter than its shadow is wide, and one climbing steeply
// (over another rope): no triangle of the ribbon may turn over, or the
// overlaps darken into slivers beside the rope.
TEST(Shadows, RopeShadowNeverFoldsOnTightBendsOrSteepClimbs) {
    ShadowSettings s;
    std::vector<std::vector<glm::vec3>> paths;
    std::vector<glm::vec3> hairpin, climb;
    for (int i = 0; i <= 24; ++i) {
        float a = float(i) / 24.0f * 3.1f;
        hairpin.push_back({std::cos(a) * 0.15f, 0.3f, std::sin(a) * 0.15f});
        // The height jumps by 0.35 within one 0.05 step at i = 10 and drops again at i = 15, so
        // those segments are nearly vertical and very short seen from above.
        climb.push_back({float(i) * 0.05f, i >= 10 && i <= 14 ? 0.35f : 0.0f, 0.0f});
    }
    for (const auto& path : {hairpin, climb, SmoothPath(Arc(9), 2)}) {
        std::vector<FlatVertex> v;
        std::vector<uint32_t> idx;
        AppendRopeShadow(path, 0.09f, -0.1f, s, v, idx);
        ASSERT_FALSE(idx.empty());
        int positive = 0, negative = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            glm::vec3 a = v[idx[t]].pos, b = v[idx[t + 1]].pos, c = v[idx[t + 2]].pos;
            // Twice the signed area seen along y, where the sign tells which way the triangle
            // turns. Slivers within 1e-7 of zero count for neither side.
            float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
            if (area > 1e-7f) ++positive;
            if (area < -1e-7f) ++negative;
        }
        // Either direction is accepted, as long as one ribbon does not contain both.
        EXPECT_TRUE(positive == 0 || negative == 0) << positive << " triangles one way, " << negative << " the other";
    }
}

TEST(Meshes, FixWindingTurnsEveryPrimitiveTheSameWay) {
    MeshData m;
    AddCylinder(m, glm::mat4(1), 0.3f, 1.0f, 12, {1, 1, 1, 1});
    AddSphere(m, glm::mat4(1), 0.3f, 12, {1, 1, 1, 1});
    AddBox(m, glm::mat4(1), {1, 2, 3}, {1, 1, 1, 1});
    AddTorus(m, glm::mat4(1), 0.5f, 0.1f, 6.2832f, 16, {1, 1, 1, 1});
    AddRoundedSlab(m, glm::mat4(1), {4, 6}, 0.4f, 0.2f, {1, 1, 1, 1});
    // One call has to cover all five shapes, since they share a single vertex and index list.
    FixWinding(m);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const auto &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
        glm::vec3 g = glm::cross(b.pos - a.pos, c.pos - a.pos);
        if (glm::length(g) < 1e-9f) continue;
        // The same rule as for tubes: the geometric normal must not point along the vertex
        // normals. This asserts, so the first wrong triangle ends the test.
        ASSERT_LE(glm::dot(g, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    }
}

}  // namespace
}  // namespace plexo::app
