#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/ColourMarks.h"

namespace plexo::app {
namespace {

// The mark seen from above: which cells of a 24 x 24 grid over [-0.6, 0.6]^2
// its triangles cover (cell centres tested against each triangle).
using Silhouette = std::bitset<24 * 24>;

Silhouette SilhouetteOf(const MeshData& m) {
    Silhouette s;
    auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (int cy = 0; cy < 24; ++cy)
        for (int cx = 0; cx < 24; ++cx) {
            const glm::vec2 p{-0.6f + (float(cx) + 0.5f) * 0.05f, -0.6f + (float(cy) + 0.5f) * 0.05f};
            for (size_t t = 0; t + 2 < m.indices.size() && !s[size_t(cy * 24 + cx)]; t += 3) {
                auto at = [&](size_t k) {
                    const glm::vec3 v = m.vertices[m.indices[t + k]].pos;
                    return glm::vec2{v.x, v.z};
                };
                const float d0 = side(at(0), at(1), p), d1 = side(at(1), at(2), p), d2 = side(at(2), at(0), p);
                const bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
                if (!(neg && pos)) s[size_t(cy * 24 + cx)] = true;
            }
        }
    return s;
}

// Twelve shapes a player tells apart at a glance: each covers a fair part of
// its box, and any two differ in a good share of the cells either covers, so
// no two marks are near copies (the same shape turned or resized a little).
TEST(ColourMarks, TwelveShapesClearlyDifferentFromAbove) {
    std::vector<Silhouette> shapes;
    for (int k = 0; k < kColourMarkCount; ++k) {
        MeshData m;
        AddColourMark(m, glm::mat4(1), k, 1.0f, {1, 1, 1, 1});
        ASSERT_FALSE(m.indices.empty()) << "mark " << k;
        shapes.push_back(SilhouetteOf(m));
        EXPECT_GT(shapes.back().count(), 24u * 24u / 20u) << "mark " << k << " is too thin to read";
    }
    for (int a = 0; a < kColourMarkCount; ++a)
        for (int b = a + 1; b < kColourMarkCount; ++b) {
            const size_t differ = (shapes[size_t(a)] ^ shapes[size_t(b)]).count();
            const size_t either = (shapes[size_t(a)] | shapes[size_t(b)]).count();
            EXPECT_GT(double(differ) / double(either), 0.3) << "marks " << a << " and " << b;
        }
}

// Marks go only where asked: on unlocked pins and ropes that carry one, and
// along a rope evenly, clear of the pins at its ends.
TEST(ColourMarks, MeshOfABoardMarksOnlyWhatCarriesAMark) {
    BoardDraw b;
    PinDraw plain, marked, locked;
    marked.mark = 3;
    locked.mark = 3;
    locked.locked = true;
    b.pins = {plain, locked};
    EXPECT_TRUE(ColourMarkMesh(b).indices.empty());
    b.pins.push_back(marked);
    const size_t onePin = ColourMarkMesh(b).indices.size();
    EXPECT_GT(onePin, 0u);

    RopeDraw rope;
    rope.mark = 0;
    for (int i = 0; i <= 40; ++i) rope.points.push_back({0.1f * float(i), 0.2f, 0});  // 4 slots long
    b.ropes = {rope};
    const MeshData m = ColourMarkMesh(b);
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = onePin; i < m.indices.size(); ++i) {
        const float x = m.vertices[m.indices[i]].pos.x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    EXPECT_GT(minX, 0.25f) << "a mark under the first pin";
    EXPECT_LT(maxX, 3.75f) << "a mark under the last pin";
    EXPECT_NEAR((minX + maxX) / 2, 2.0f, 0.05f) << "marks not centred along the rope";
    rope.mark = -1;
    b.ropes = {rope};
    EXPECT_EQ(ColourMarkMesh(b).indices.size(), onePin);
}

}  // namespace
}  // namespace plexo::app
