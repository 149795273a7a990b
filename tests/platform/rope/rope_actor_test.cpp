// Rope actors: slot layout, creation from level points, the length cursor and tearing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/rope/Solver.h"

namespace plexo::rope {
namespace {

std::vector<Vec3> Line(Vec3 a, Vec3 b, int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) p.push_back(Lerp(a, b, static_cast<float>(i) / static_cast<float>(n - 1)));
    return p;
}

// Order of the particles along the rope, from its elements.
std::vector<int> Chain(const Rope& r) {
    std::vector<int> c;
    for (const Element& e : r.Elements()) {
        if (c.empty() || c.back() != e.a) c.push_back(e.a);
        c.push_back(e.b);
    }
    return c;
}

class RopeActorTest : public ::testing::Test {
protected:
    RopeActorTest() : solver(MakeDef()) {}
    static SolverDef MakeDef() {
        SolverDef d = DefaultSolverDef();
        d.gravity = {0, 0, 0};
        return d;
    }
    Rope& Make(float length) {
        return solver.CreateRope(DefaultRopeBlueprint(), Line({0, 0, 0}, {length, 0, 0}, 25));
    }
    Solver solver;
};

TEST_F(RopeActorTest, EachRopeOwnsThirtySevenSlotsInListOrder) {
    Rope& a = Make(2.0f);
    Rope& b = Make(3.0f);
    Rope& c = Make(4.0f);
    EXPECT_EQ(solver.SlotCount(), 3 * 37);
    EXPECT_EQ(b.FirstSlot(), 37);
    EXPECT_EQ(c.Slot(13), 2 * 37 + 13);
    EXPECT_EQ(Rope::RopeIndexOfSlot(c.Slot(26)), 2);
    EXPECT_EQ(solver.RopeOfSlot(40), &b);
    for (Rope* r : {&a, &b, &c}) {
        EXPECT_EQ(r->ActiveCount(), 27);
        EXPECT_TRUE(r->IsActive(0) && r->IsActive(13) && r->IsActive(26));
        EXPECT_FALSE(r->IsActive(27));
        ASSERT_EQ(r->ElementCount(), 26);
        EXPECT_EQ(r->Elements().front().a, r->Slot(0));
        EXPECT_EQ(r->Elements().back().b, r->Slot(26));
    }
    // Out of range reads as nothing and never reaches a neighbour.
    for (int slot : {-1, solver.SlotCount(), 1 << 20}) {
        EXPECT_FALSE(solver.IsActive(slot));
        EXPECT_EQ(solver.Position(slot), Vec3(0, 0, 0));
        EXPECT_EQ(solver.RopeOfSlot(slot), nullptr);
        solver.SetFilter(slot, 0);
        solver.SetPosition(slot, {1, 2, 3});
    }
    EXPECT_EQ(a.Position(37), Vec3(0, 0, 0));
    a.SetPosition(37, {9, 9, 9});
    EXPECT_NE(b.Position(0), Vec3(9, 9, 9));
    // Removing a rope moves the later ones down with their slots.
    solver.DestroyRope(b);
    ASSERT_EQ(solver.RopeCount(), 2);
    EXPECT_EQ(&solver.GetRope(1), &c);
    EXPECT_EQ(c.FirstSlot(), 37);
    EXPECT_NEAR(c.Position(26).x, 4.0f, 1e-5f);
    EXPECT_EQ(c.Elements().front().a, 37);
}

TEST_F(RopeActorTest, PointsAreResampledEvenlyAndGiveTheRestLength) {
    // An L-shaped path of length 3, given as three points.
    const std::vector<Vec3> pts{{0, 0, 0}, {2, 0, 0}, {2, 0, 1}};
    Rope& r = solver.CreateRope(DefaultRopeBlueprint(), pts);
    EXPECT_NEAR(r.RestLength(), 3.0f, 1e-5f);
    EXPECT_NEAR(r.CurrentLength(), 3.0f, 0.05f);  // the corner is cut
    EXPECT_NEAR(r.NominalSpacing(), 3.0f / 26.0f, 1e-6f);
    EXPECT_EQ(r.Position(0), Vec3(0, 0, 0));
    EXPECT_EQ(r.Position(26), Vec3(2, 0, 1));
    EXPECT_NEAR(r.Position(13).x, 1.5f, 1e-5f);
    // Masses come from the blueprint, per particle where it lists them.
    EXPECT_FLOAT_EQ(solver.InverseMass(r.Slot(5)), 1.0f / DefaultRopeBlueprint().particleMass);
    RopeBlueprint heavy = DefaultRopeBlueprint();
    heavy.masses = {0.5f, 0.25f};
    Rope& h = solver.CreateRope(heavy, pts);
    EXPECT_FLOAT_EQ(solver.InverseMass(h.Slot(0)), 2.0f);
    EXPECT_FLOAT_EQ(solver.InverseMass(h.Slot(1)), 4.0f);
    EXPECT_FLOAT_EQ(solver.InverseMass(h.Slot(2)), 1.0f / heavy.particleMass);
    // Written positions stay where they are put, and at rest.
    r.SetPosition(25, {5, 5, 5});
    EXPECT_EQ(solver.Position(r.Slot(25)), Vec3(5, 5, 5));
    EXPECT_EQ(solver.Velocity(r.Slot(25)), Vec3(0, 0, 0));
}

TEST_F(RopeActorTest, CursorSpoolsSparesInThenStretches) {
    Rope& r = Make(2.6f);  // spacing 0.1
    const float s0 = r.NominalSpacing();
    float length = r.RestLength();
    int lastActive = r.ActiveCount();
    while (r.ActiveCount() < 37) {
        length += 0.05f;
        r.ChangeLength(length);
        EXPECT_NEAR(r.RestLength(), length, 1e-4f);
        EXPECT_GE(r.ActiveCount(), lastActive);
        lastActive = r.ActiveCount();
        ASSERT_LT(length, 10.0f) << "spares never came in";
    }
    // All spares in: about 10 more spacings than at the start.
    EXPECT_NEAR(length, 2.6f + 10.0f * s0, 1.6f * s0);
    EXPECT_EQ(r.ElementCount(), 36);
    // The chain runs unbroken from end to end, every particle once.
    std::vector<int> chain = Chain(r);
    EXPECT_EQ(chain.size(), 37u);
    EXPECT_EQ(chain.front(), r.Slot(0));
    EXPECT_EQ(chain.back(), r.Slot(26));
    for (int k = 0; k + 1 < r.ElementCount(); ++k) EXPECT_EQ(r.Elements()[k].b, r.Elements()[k + 1].a);
    // No spare left: every element stretches in proportion.
    std::vector<float> before;
    for (const Element& e : r.Elements()) before.push_back(e.restLength);
    r.ChangeLength(length * 1.5f);
    EXPECT_NEAR(r.RestLength(), length * 1.5f, 1e-4f);
    EXPECT_EQ(r.ActiveCount(), 37);
    ASSERT_EQ(r.ElementCount(), 36);
    for (int k = 0; k < 36; ++k) EXPECT_NEAR(r.Elements()[k].restLength, before[k] * 1.5f, 1e-5f);
}

TEST_F(RopeActorTest, CursorSpoolsOutAndRetractsToTheHeldEnds) {
    Rope& r = Make(2.6f);
    TargetId a = solver.AddTarget({r.Position(0), {}});
    TargetId b = solver.AddTarget({r.Position(26), {}});
    for (int g = 0; g < 4; ++g) r.Attach(g, g < 2 ? b : a);
    r.ChangeLength(3.6f);
    ASSERT_GT(r.ActiveCount(), 27);
    // The retraction of a collection: cursor at the first particle, forward.
    r.SetCursor(0.0f, true);
    int last = r.ActiveCount();
    for (float L = 3.6f; L > 0.0f; L -= 0.1f) {
        r.ChangeLength(L);
        EXPECT_NEAR(r.RestLength(), L, 1e-4f);
        EXPECT_LE(r.ActiveCount(), last);
        last = r.ActiveCount();
    }
    r.ChangeLength(0.0f);
    EXPECT_NEAR(r.RestLength(), 0.0f, 1e-5f);
    // Only the four held particles and the middle one (the key's) remain.
    EXPECT_EQ(r.ActiveCount(), 5);
    for (int k : {0, 1, 13, 25, 26}) EXPECT_TRUE(r.IsActive(k));
}

TEST_F(RopeActorTest, ShrinkingWithoutHeldEndsKeepsTheChainWhole) {
    Rope& r = Make(2.6f);
    r.SetCursor(0.5f, false);
    r.ChangeLength(1.3f);
    EXPECT_NEAR(r.RestLength(), 1.3f, 1e-4f);
    EXPECT_LT(r.ActiveCount(), 27);
    EXPECT_TRUE(r.IsActive(13)) << "the key's particle stays";
    for (int k = 0; k + 1 < r.ElementCount(); ++k) EXPECT_EQ(r.Elements()[k].b, r.Elements()[k + 1].a);
    EXPECT_EQ(Chain(r).front(), r.Slot(0));
    EXPECT_EQ(Chain(r).back(), r.Slot(26));
}

TEST_F(RopeActorTest, TearSplitsTheChainUsingASpare) {
    Rope& r = Make(2.6f);
    ASSERT_TRUE(r.Tear(12));
    EXPECT_EQ(r.ActiveCount(), 28);
    EXPECT_EQ(r.ElementCount(), 26);
    int breaks = 0;
    for (int k = 0; k + 1 < r.ElementCount(); ++k) breaks += r.Elements()[k].b != r.Elements()[k + 1].a;
    EXPECT_EQ(breaks, 1);
    EXPECT_NE(r.Elements()[11].b, r.Elements()[12].a);
    // The duplicate starts where the original is.
    EXPECT_EQ(solver.Position(r.Elements()[12].a), solver.Position(r.Elements()[11].b));
    // Out-of-range elements are clamped; the first element tears off its far side.
    Rope& q = Make(2.6f);
    ASSERT_TRUE(q.Tear(-5));
    EXPECT_NE(q.Elements()[0].b, q.Elements()[1].a);
    ASSERT_TRUE(q.Tear(1000));
    EXPECT_NE(q.Elements()[24].b, q.Elements()[25].a);
    // A lone element cannot be torn again.
    EXPECT_FALSE(q.Tear(0));
}

TEST_F(RopeActorTest, TearFailsWhenNoSpareIsLeft) {
    Rope& r = Make(2.6f);
    r.ChangeLength(10.0f);
    ASSERT_EQ(r.ActiveCount(), 37);
    EXPECT_FALSE(r.Tear(5));
    EXPECT_EQ(r.TearCount(), 0);
}

TEST_F(RopeActorTest, ParticleThrownOutOfTheWorldIsBroughtBack) {
    Rope& r = Make(2.6f);
    Rope& other = Make(2.0f);
    const Vec3 before = r.Position(13);
    r.SetPosition(13, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(r.Position(13), before) << "a position that is not a number is refused";
    other.SetPosition(5, {1e9f, 0, 0});
    // A collider parked very far away (a pooled column) is harmless too.
    ColliderDef parked;
    parked.pose.position = {1e30f, -1e30f, 0.0f};
    solver.AddCollider(parked);
    for (int i = 0; i < 5; ++i) solver.Step(0.02f);
    for (int k = 0; k < 27; ++k) {
        const Vec3 p = r.Position(k), q = other.Position(k);
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z) && std::isfinite(q.x + q.y + q.z)) << k;
        EXPECT_LT(std::fabs(p.x) + std::fabs(q.x), 100.0f) << k;
    }
    EXPECT_LT(Distance(other.Position(5), other.Position(4)), 0.5f) << "the lost one is back with its rope";
}

}  // namespace
}  // namespace plexo::rope
