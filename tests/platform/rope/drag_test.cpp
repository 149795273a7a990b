// Dragging at the speeds a finger reaches (up to 20 units/s) never lets a rope
// pass through another rope, a pin or a column. The ropes are kept flat between
// a floor and a ceiling, so "passing through" is a plain change of side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rope/TangledBoard.h"
#include "Ground.h"

namespace plexo::rope {
namespace {

constexpr float kR = 0.1f;  // particle radius of the default blueprint

class DragTest : public ::testing::TestWithParam<float> {
protected:
    DragTest() {
        ColliderDef floor;
        floor.type = ShapeType::Plane;
        floor.pose.position = {0.0f, -kR, 0.0f};
        solver.AddCollider(floor);
        ColliderDef ceiling = floor;
        ceiling.pose = Pose{{0.0f, kR, 0.0f}, Quat::AngleAxis(180.0f, Vec3::Right())};
        solver.AddCollider(ceiling);
    }
    static std::vector<Vec3> Line(Vec3 a, Vec3 b) {
        std::vector<Vec3> p;
        for (int i = 0; i < 25; ++i) p.push_back(Lerp(a, b, static_cast<float>(i) / 24.0f));
        return p;
    }
    // A rope whose two ends follow targets placed where its ends are.
    Rope& HeldRope(const std::vector<Vec3>& pts, TargetId& first, TargetId& last) {
        Rope& r = solver.CreateRope(DefaultRopeBlueprint(), pts);
        first = solver.AddTarget({pts.front(), {}});
        last = solver.AddTarget({pts.back(), {}});
        r.Attach(0, last);
        r.Attach(1, last);
        r.Attach(2, first);
        r.Attach(3, first);
        return r;
    }
    int StepsFor(float distance) const { return static_cast<int>(std::ceil(distance / (GetParam() * 0.02f))); }
    Solver solver;
};

// x of a rope lying roughly along z, at height z (interpolated between particles).
float RopeXAt(const Solver& s, const Rope& r, float z) {
    for (const Element& e : r.Elements()) {
        const Vec3 a = s.Position(e.a), b = s.Position(e.b);
        if ((a.z - z) * (b.z - z) <= 0.0f && a.z != b.z) return a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
    }
    return -1e9f;
}

TEST_P(DragTest, RopeDraggedAcrossAnotherNeverPassesThrough) {
    // B lies free in the way; A, held at both ends, sweeps it along.
    Rope& b = solver.CreateRope(DefaultRopeBlueprint(), Line({0, 0, -1}, {0, 0, 1}));
    TargetId t0, t1;
    Rope& a = HeldRope(Line({-0.6f, 0, -1.5f}, {-0.6f, 0, 1.5f}), t0, t1);
    const float v = GetParam();
    float x = -0.6f, closest = 1e9f;
    for (int step = 0, n = StepsFor(2.0f); step < n; ++step) {
        x += v * 0.02f;
        solver.SetTargetPose(t0, {{x, 0, -1.5f}, {}});
        solver.SetTargetPose(t1, {{x, 0, 1.5f}, {}});
        solver.Step(0.02f);
        for (int i = 0; i < 27; ++i) {
            const Vec3 p = b.Position(i);
            for (int j = 0; j < 27; ++j) closest = std::min(closest, Distance(p, a.Position(j)));
            if (std::fabs(p.z) < 0.8f) {
                ASSERT_GT(p.x, RopeXAt(solver, a, p.z)) << "step " << step << ": particle " << i << " is behind A";
            }
        }
    }
    EXPECT_GT(closest, 1.5f * kR) << "the ropes never sink into each other by more than a quarter";
    EXPECT_GT(b.Position(13).x, 1.0f) << "B was carried along";
}

// Closest distance in the x-z plane from point c to the rope's elements.
float RopeDistanceXZ(const Solver& s, const Rope& r, float cx, float cz) {
    float best = 1e9f;
    for (const Element& e : r.Elements()) {
        const Vec3 a = s.Position(e.a), b = s.Position(e.b);
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float len2 = ex * ex + ez * ez;
        float t = len2 > 0.0f ? ((cx - a.x) * ex + (cz - a.z) * ez) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(a.x + ex * t - cx, a.z + ez * t - cz));
    }
    return best;
}

TEST_P(DragTest, PinDraggedThroughARopeWrapsItInsteadOfPassing) {
    Rope& b = solver.CreateRope(DefaultRopeBlueprint(), Line({0, 0, -1}, {0, 0, 1}));
    ColliderDef pin;
    pin.type = ShapeType::Capsule;
    pin.radius = 0.12f;
    pin.halfHeight = 0.5f;
    pin.pose.position = {-0.6f, 0.3f, 0.0f};
    const ColliderId id = solver.AddCollider(pin);
    const float v = GetParam();
    float x = -0.6f;
    for (int step = 0, n = StepsFor(2.0f); step < n; ++step) {
        x += v * 0.02f;
        solver.SetColliderPose(id, {{x, 0.3f, 0.0f}, {}});
        solver.Step(0.02f);
        // Passing through would drag an element across the pin's body.
        ASSERT_GT(RopeDistanceXZ(solver, b, x, 0.0f), pin.radius + kR - 0.05f) << "step " << step;
    }
    // Still wrapped round the pin's front and carried with it.
    EXPECT_GT(b.Position(13).x, x);
    EXPECT_LT(b.Position(13).x, x + pin.radius + 2.0f * kR);
}

TEST_P(DragTest, RopeDraggedAcrossAColumnWrapsAroundIt) {
    ColliderDef column;
    column.type = ShapeType::Capsule;
    column.radius = 0.25f;
    column.halfHeight = 0.6f;
    column.pose.position = {1.0f, 0.6f, 0.0f};  // standing on the floor
    solver.AddCollider(column);
    // Slack rope bowed away from the column, dragged by both ends past it.
    TargetId t0, t1;
    Rope& r = HeldRope(RopePoints({0, 0, -1}, {0, 0, 1}, 0.8f, 0.0f), t0, t1);
    const float v = GetParam();
    float x = 0.0f;
    for (int step = 0, n = StepsFor(1.5f); step < n; ++step) {
        x += v * 0.02f;
        solver.SetTargetPose(t0, {{x, 0, -1}, {}});
        solver.SetTargetPose(t1, {{x, 0, 1}, {}});
        solver.Step(0.02f);
        for (int i = 0; i < 27; ++i) {
            const Vec3 p = r.Position(i);
            const float axis = std::hypot(p.x - 1.0f, p.z);
            ASSERT_GT(axis, column.radius + kR - 0.05f) << "step " << step << ": particle " << i << " inside";
            if (std::fabs(p.z) < column.radius) {
                ASSERT_LT(p.x, 1.0f) << "step " << step << ": particle " << i;
            }
        }
    }
    // The rope now hugs the column's near side.
    EXPECT_LT(std::fabs(RopeXAt(solver, r, 0.0f) - (1.0f - column.radius - kR)), 0.05f);
}

// The game's own move: a pin is picked (lifted 0.6) and dragged across a rope
// lying between two pins on the board, under gravity. Its rope must come over
// the other one, never through it: at the crossing seen from above it lies on top.
class PinDragTest : public ::testing::TestWithParam<float> {};

// Where the two ropes cross seen from above: heights of A and B there.
bool CrossingHeights(const Solver& s, const Rope& a, const Rope& b, float& ya, float& yb) {
    for (const Element& e : a.Elements())
        for (const Element& f : b.Elements()) {
            const Vec3 A = s.Position(e.a), B = s.Position(e.b), C = s.Position(f.a), D = s.Position(f.b);
            const float den = (B.x - A.x) * (D.z - C.z) - (B.z - A.z) * (D.x - C.x);
            if (den == 0.0f) continue;
            const float t = ((C.x - A.x) * (D.z - C.z) - (C.z - A.z) * (D.x - C.x)) / den;
            const float u = ((C.x - A.x) * (B.z - A.z) - (C.z - A.z) * (B.x - A.x)) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1) continue;
            ya = A.y + (B.y - A.y) * t;
            yb = C.y + (D.y - C.y) * u;
            return true;
        }
    return false;
}

TEST_P(PinDragTest, DraggedRopeComesOverTheOtherNeverThrough) {
    Solver solver;
    AddGround(solver);
    auto pin = [&](Vec3 p, TargetId& t) {
        t = solver.AddTarget({p, {}});
        ColliderDef c;
        c.type = ShapeType::Capsule;
        c.radius = 0.12f;
        c.halfHeight = 0.3f;
        c.pose.position = p + Vec3{0, 0.3f, 0};
        c.filter = kBoardPinFilter;
        c.ownTarget = t;
        return solver.AddCollider(c);
    };
    TargetId p1, p2, q, h;
    pin({-1.5f, 0, 0}, p1);
    pin({1.5f, 0, 0}, p2);
    pin({0, 0, -2.0f}, q);
    const ColliderId held = pin({0, 0, -0.8f}, h);
    const RopeBlueprint bp = DefaultRopeBlueprint();
    Rope& b = AddLevelRope(solver, bp, RopePoints({-1.5f, 0, 0}, {1.5f, 0, 0}, 0.3f, 0.0f), p2, p1);
    // A is long enough to reach across: bowed out sideways on the board.
    Rope& a = AddLevelRope(solver, bp, RopePoints({0, 0, -2.0f}, {0, 0, -0.8f}, 2.0f, 0.0f), h, q);
    for (int i = 0; i < 100; ++i) solver.Step(0.02f);
    ASSERT_GT(a.RestLength(), 3.9f);

    const float v = GetParam();
    Vec3 at{0, 0.6f, -0.8f};  // picked: the pin lifts
    float closest = 1e9f;
    while (at.z < 1.5f) {
        at.z = std::min(1.5f, at.z + v * 0.02f);
        solver.SetTargetPose(h, {at, {}});
        solver.SetColliderPose(held, {at + Vec3{0, 0.3f, 0}, {}});
        solver.Step(0.02f);
        for (int i = 2; i < 25; ++i)
            for (int j = 2; j < 25; ++j) closest = std::min(closest, Distance(a.Position(i), b.Position(j)));
    }
    for (int i = 0; i < 60; ++i) solver.Step(0.02f);
    float ya = 0, yb = 0;
    ASSERT_TRUE(CrossingHeights(solver, a, b, ya, yb)) << "A now crosses B";
    EXPECT_GT(ya, yb + 0.1f) << "A lies on top of B where they cross";
    EXPECT_GT(closest, 0.1f) << "the ropes never sank halfway into each other";
}

INSTANTIATE_TEST_SUITE_P(Speeds, PinDragTest, ::testing::Values(2.0f, 5.0f, 10.0f, 20.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "_units_per_s"; });

INSTANTIATE_TEST_SUITE_P(Speeds, DragTest, ::testing::Values(2.0f, 5.0f, 10.0f, 20.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "_units_per_s"; });

}  // namespace
}  // namespace plexo::rope
