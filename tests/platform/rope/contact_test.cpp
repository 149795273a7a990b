// What the game reads from the contact lists: end particles carry their
// filters, the padlock's box reports touching ropes with its own filter, the
// lists are complete and in a fixed order after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rope/TangledBoard.h"
#include "Ground.h"

namespace plexo::rope {
namespace {

constexpr std::int32_t kPadLockFilter = -65532;

bool AtEnd(int actor) { return actor == 0 || actor == 1 || actor == 25 || actor == 26; }

class ContactTest : public ::testing::Test {
protected:
    ContactTest() { AddGround(solver); }
    TargetId Pin(Vec3 p) { return solver.AddTarget(Pose{p, {}}); }
    Rope& RopeBetween(Vec3 a, Vec3 b, float bulge, float lift) {
        const std::vector<Vec3> pts = RopePoints(a, b, bulge, lift);
        return AddLevelRope(solver, DefaultRopeBlueprint(), pts, Pin(b), Pin(a));
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) solver.Step(0.02f);
    }
    Solver solver;
};

TEST_F(ContactTest, ContactsAtAndNextToRopeEndsCarryTheEndFilters) {
    // Three ropes meet at one pin, so their end particles lie on top of each other.
    const Vec3 hub{0, 0, 0};
    RopeBetween(hub, {2, 0, 0}, 0.3f, 0.1f);
    RopeBetween(hub, {0, 0, 2}, -0.3f, 0.1f);
    RopeBetween({-1.5f, 0, 1.5f}, hub, 0.2f, 0.3f);
    int endContacts = 0;
    bool endToEnd = false, wrongFilter = false;
    solver.OnParticleContacts([&](const Solver& s, std::span<const ParticleContact> list) {
        for (const ParticleContact& c : list) {
            const int a = s.SimplexStart(c.bodyA), b = s.SimplexStart(c.bodyB);
            const bool ea = AtEnd(a % 37), eb = AtEnd(b % 37);
            if (ea && eb) endToEnd = true;
            for (int p : {a, b}) {
                if (!AtEnd(p % 37)) continue;
                ++endContacts;
                if (s.Filter(p) != kBoardHeadFilter && s.Filter(p) != kBoardPreHeadFilter) wrongFilter = true;
            }
        }
    });
    Run(60);
    EXPECT_GT(endContacts, 0) << "the ends at the shared pin should touch the other ropes";
    EXPECT_FALSE(wrongFilter);
    EXPECT_FALSE(endToEnd) << "end and next-to-end particles never collide with each other";
}

TEST_F(ContactTest, RopePressedOnThePadlockReportsItsFilter) {
    ColliderDef box;
    box.type = ShapeType::Box;
    box.halfExtents = {0.3f, 0.25f, 0.3f};
    box.pose = Pose{{0.0f, 0.13f, 0.0f}, Quat::AngleAxis(30.0f, Vec3::Up())};
    box.filter = kPadLockFilter;
    const ColliderId lock = solver.AddCollider(box);
    // A rope draped over the padlock by gravity, and one lying clear of it.
    RopeBetween({-1.5f, 0, 0}, {1.5f, 0, 0}, 0.0f, 0.7f);
    RopeBetween({-1.5f, 0, 2}, {1.5f, 0, 2}, 0.0f, 0.1f);
    Run(150);
    std::vector<int> touching;
    for (const ColliderContact& c : solver.ColliderContacts()) {
        if (c.bodyB != lock) continue;
        EXPECT_EQ(c.colliderFilter, kPadLockFilter);
        // The normal points out of the box, towards the particle.
        EXPECT_GT(c.normal.Dot(solver.Position(c.bodyA) - box.pose.position), 0.0f);
        if (c.distance < 0.01f) touching.push_back(solver.SimplexStart(c.bodyA) / 37);
    }
    ASSERT_FALSE(touching.empty());
    EXPECT_TRUE(std::all_of(touching.begin(), touching.end(), [](int r) { return r == 0; }));
    // Resting on it, the rope does not sink in.
    for (const ColliderContact& c : solver.ColliderContacts())
        if (c.bodyB == lock) {
            EXPECT_GT(c.distance, -0.01f);
        }

    // Hidden, the padlock leaves the solver and the lists.
    solver.SetColliderEnabled(lock, false);
    Run(1);
    for (const ColliderContact& c : solver.ColliderContacts()) EXPECT_NE(c.bodyB, lock);
    EXPECT_FALSE(solver.ColliderContacts().empty()) << "the board plane still reports";
}

TEST_F(ContactTest, RopeRestingOnAHiddenPadlockFallsToTheBoard) {
    ColliderDef box;
    box.type = ShapeType::Box;
    box.halfExtents = {0.3f, 0.25f, 0.3f};
    box.pose.position = {0.0f, 0.13f, 0.0f};
    box.filter = kPadLockFilter;
    const ColliderId lock = solver.AddCollider(box);
    Rope& r = RopeBetween({-1.5f, 0, 0}, {1.5f, 0, 0}, 0.0f, 0.7f);
    for (int i = 0; i < 400 && !r.IsAsleep(); ++i) solver.Step(0.02f);
    ASSERT_TRUE(r.IsAsleep());
    EXPECT_GT(r.Position(13).y, 0.4f) << "draped over the padlock";
    solver.SetColliderEnabled(lock, false);  // the key opened it
    Run(100);
    EXPECT_LT(r.Position(13).y, 0.0f) << "with the padlock gone the rope lies on the board";
    for (const ColliderContact& c : solver.ColliderContacts()) EXPECT_NE(c.bodyB, lock);
}

TEST_F(ContactTest, PinsLetTheirOwnRopesPassButHoldOthers) {
    // Two pins as plain capsules (no ownTarget), a rope tied into both, and a
    // free rope lying across the first pin's spot.
    auto pin = [&](Vec3 p) {
        ColliderDef c;
        c.type = ShapeType::Capsule;
        c.radius = 0.15f;
        c.halfHeight = 0.5f;
        c.pose.position = p + Vec3{0, 0.4f, 0};
        return solver.AddCollider(c);
    };
    pin({0, 0, 0});
    pin({2.5f, 0, 0});
    Rope& tied = RopeBetween({0, 0, 0}, {2.5f, 0, 0}, 0.4f, 0.0f);
    Rope& other = solver.CreateRope(DefaultRopeBlueprint(), std::vector<Vec3>{{-0.8f, 0.3f, 0.3f}, {0.8f, 0.3f, 0.3f}});
    Run(150);
    // The tied rope leaves its pins without being shoved out of them.
    for (const Element& e : tied.Elements()) {
        if (solver.InverseMass(e.a) == 0.0f && solver.InverseMass(e.b) == 0.0f) continue;
        if (e.restLength < 0.5f * tied.NominalSpacing()) continue;
        EXPECT_LT(Distance(solver.Position(e.a), solver.Position(e.b)) / e.restLength, 1.05f);
    }
    // The free rope still wraps round the pin it lies against.
    for (int k = 0; k < 27; ++k) {
        const Vec3 p = other.Position(k);
        EXPECT_GT(std::hypot(p.x, p.z), 0.15f + 0.1f - 0.02f) << k;
    }
}

TEST_F(ContactTest, ListsArePerStepSortedAndRaisedInOrder) {
    RopeBetween({-1, 0, -1}, {1, 0, 1}, 0.0f, 0.1f);
    RopeBetween({-1, 0, 1}, {1, 0, -1}, 0.0f, 0.4f);  // crosses over the first
    std::vector<char> order;
    solver.OnParticleContacts([&](const Solver&, std::span<const ParticleContact>) { order.push_back('p'); });
    solver.OnColliderContacts([&](const Solver&, std::span<const ColliderContact>) { order.push_back('c'); });
    Run(80);
    ASSERT_EQ(order.size(), 160u);
    for (std::size_t i = 0; i < order.size(); i += 2) EXPECT_EQ(std::string(order.begin() + i, order.begin() + i + 2), "pc");
    const auto pc = solver.ParticleContacts();
    ASSERT_FALSE(pc.empty()) << "the crossing ropes rest on each other";
    bool crossing = false;
    for (std::size_t i = 0; i < pc.size(); ++i) {
        EXPECT_LT(pc[i].bodyA, pc[i].bodyB);
        EXPECT_LT(pc[i].distance, std::min(solver.Def().reportDistance, solver.Def().contactMargin));
        if (i > 0) {
            EXPECT_TRUE(pc[i - 1].bodyA < pc[i].bodyA ||
                        (pc[i - 1].bodyA == pc[i].bodyA && pc[i - 1].bodyB < pc[i].bodyB));
        }
        if (pc[i].bodyA / 37 != pc[i].bodyB / 37 && pc[i].distance < 0.0001f) crossing = true;
        // The normal points from B towards A.
        EXPECT_GT(pc[i].normal.Dot(solver.Position(pc[i].bodyA) - solver.Position(pc[i].bodyB)), 0.0f);
    }
    EXPECT_TRUE(crossing) << "the rope on top touches the one below";
    const auto cc = solver.ColliderContacts();
    for (std::size_t i = 1; i < cc.size(); ++i)
        EXPECT_TRUE(cc[i - 1].bodyA < cc[i].bodyA || (cc[i - 1].bodyA == cc[i].bodyA && cc[i - 1].bodyB < cc[i].bodyB));
    // Asleep, the ropes still report where they touch, unchanged.
    Run(200);
    ASSERT_TRUE(solver.GetRope(0).IsAsleep() && solver.GetRope(1).IsAsleep());
    const std::size_t asleep = solver.ParticleContacts().size();
    EXPECT_GT(asleep, 0u);
    Run(20);
    EXPECT_EQ(solver.ParticleContacts().size(), asleep);
}

TEST(ContactLists, HoldEveryPairOfDifferentRopesWithinTheReportDistance) {
    Solver solver;
    BuildTangledBoard(solver);
    for (int i = 0; i < 150; ++i) solver.Step(0.02f);  // still settling: ropes move
    const float limit = std::min(solver.Def().reportDistance, solver.Def().contactMargin);
    std::vector<std::pair<int, int>> reported, expected;
    for (const ParticleContact& c : solver.ParticleContacts())
        if (c.bodyA / 37 != c.bodyB / 37) reported.emplace_back(c.bodyA, c.bodyB);
    // Every pair tested directly, leaving out the ones within a hair of the limit
    // (the lists measure before the last correction).
    std::vector<std::pair<int, int>> borderline;
    for (int a = 0; a < solver.SlotCount(); ++a)
        for (int b = a + 1; b < solver.SlotCount(); ++b) {
            if (a / 37 == b / 37 || !solver.IsActive(a) || !solver.IsActive(b)) continue;
            if (!FiltersCollide(solver.Filter(a), solver.Filter(b))) continue;
            const float gap = Distance(solver.Position(a), solver.Position(b)) - solver.Radius(a) - solver.Radius(b);
            if (std::fabs(gap - limit) < 2e-3f) borderline.emplace_back(a, b);
            else if (gap < limit) expected.emplace_back(a, b);
        }
    std::erase_if(reported, [&](const auto& p) { return std::find(borderline.begin(), borderline.end(), p) != borderline.end(); });
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(reported, expected);
}

}  // namespace
}  // namespace plexo::rope
