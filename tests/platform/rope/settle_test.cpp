// A tangled board comes to rest and falls asleep, wakes when touched, gives the
// same bits every run, and a torn rope falls in two.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "platform/rope/TangledBoard.h"
#include "Ground.h"

namespace plexo::rope {
namespace {

bool AllAsleep(const Solver& s) {
    for (int r = 0; r < s.RopeCount(); ++r)
        if (!s.GetRope(r).IsAsleep()) return false;
    return true;
}

TEST(BoardSettle, RopesCrossedInLayersComeToRestAndFallAsleep) {
    Solver solver;
    const TangledBoard board = BuildTangledBoard(solver);
    ASSERT_EQ(solver.RopeCount(), 20);
    int steps = 0;
    while (!AllAsleep(solver) && steps < 600) {
        solver.Step(0.02f);
        ++steps;
    }
    EXPECT_TRUE(AllAsleep(solver)) << "still moving after " << steps << " steps";
    EXPECT_LT(steps, 400) << "settling took " << steps * 0.02f << " s";
    for (int s = 0; s < solver.SlotCount(); ++s) {
        if (!solver.IsActive(s)) continue;
        const Vec3 p = solver.Position(s);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_GE(p.y, -0.12f - 0.11f) << "slot " << s << " sank through the board";  // ends sit 0.1 into their pins
        EXPECT_LT(p.y, 1.0f) << "slot " << s << " did not come down";
        EXPECT_LT(std::fabs(p.x), 4.5f);
        EXPECT_LT(std::fabs(p.z), 5.5f);
    }
    // The layers rest on one another: rope-rope contacts remain, and asleep the
    // board keeps reporting them unchanged.
    const std::size_t touching = solver.ParticleContacts().size();
    EXPECT_GT(touching, 20u);
    const std::uint64_t hash = solver.StateHash();
    for (int i = 0; i < 50; ++i) solver.Step(0.02f);
    EXPECT_EQ(solver.StateHash(), hash) << "a sleeping board does not creep";
    EXPECT_EQ(solver.ParticleContacts().size(), touching);
}

TEST(BoardSettle, SleepingRopesWakeWhenTheirPinMovesOrTheThresholdDrops) {
    Solver solver;
    const TangledBoard board = BuildTangledBoard(solver);
    for (int i = 0; i < 500 && !AllAsleep(solver); ++i) solver.Step(0.02f);
    ASSERT_TRUE(AllAsleep(solver));
    // The game's idle setting, then back: lowering the threshold wakes everything,
    // and ropes at rest fall asleep again at once.
    solver.SetSleepThreshold(10.0f);
    solver.Step(0.02f);
    solver.SetSleepThreshold(0.005f);
    solver.Step(0.02f);
    EXPECT_FALSE(AllAsleep(solver));
    for (int i = 0; i < 60 && !AllAsleep(solver); ++i) solver.Step(0.02f);
    ASSERT_TRUE(AllAsleep(solver));

    // Picking a pin: its rope wakes, far ones stay asleep.
    const std::size_t pin = static_cast<std::size_t>(board.ropePins[0].first);
    const Vec3 home = board.pinPositions[pin];
    solver.SetTargetPose(board.pinTargets[pin], {home + Vec3{0.2f, 0.6f, 0.0f}, {}});
    solver.Step(0.02f);
    EXPECT_FALSE(solver.GetRope(0).IsAsleep());
    int asleep = 0;
    for (int r = 0; r < solver.RopeCount(); ++r) asleep += solver.GetRope(r).IsAsleep() ? 1 : 0;
    EXPECT_GT(asleep, 10) << "only what the moved pin touches wakes";

    // A length change wakes a rope too, and so does a cut.
    for (int i = 0; i < 300 && !solver.GetRope(5).IsAsleep(); ++i) solver.Step(0.02f);
    ASSERT_TRUE(solver.GetRope(5).IsAsleep());
    solver.GetRope(5).ChangeLength(solver.GetRope(5).RestLength() * 0.9f);
    solver.Step(0.02f);
    EXPECT_FALSE(solver.GetRope(5).IsAsleep());
    solver.SetSleepThreshold(10.0f);  // idle: what still swings slows below it and stops
    for (int i = 0; i < 300 && !AllAsleep(solver); ++i) solver.Step(0.02f);
    ASSERT_TRUE(AllAsleep(solver));
    ASSERT_TRUE(solver.GetRope(7).Tear(12));
    solver.Step(0.02f);
    EXPECT_FALSE(solver.GetRope(7).IsAsleep());
    // A rope added to a sleeping board (a level build) starts awake.
    Rope& fresh = solver.CreateRope(DefaultRopeBlueprint(), std::vector<Vec3>{{-1, 1, 0}, {1, 1, 0}});
    solver.Step(0.02f);
    EXPECT_FALSE(fresh.IsAsleep());
    EXPECT_LT(fresh.Position(13).y, 1.0f) << "it falls";
}

TEST(BoardSettle, ColumnMovedIntoASleepingRopeWakesItAndPushesIt) {
    Solver solver;
    const TangledBoard board = BuildTangledBoard(solver);
    for (int i = 0; i < 500 && !AllAsleep(solver); ++i) solver.Step(0.02f);
    ASSERT_TRUE(AllAsleep(solver));
    // Sweep a column through the middle of rope 0.
    const Vec3 mid = solver.GetRope(0).Position(13);
    ColliderDef post;
    post.type = ShapeType::Capsule;
    post.radius = 0.25f;
    post.halfHeight = 0.6f;
    post.pose.position = mid + Vec3{-1.0f, 0.6f, 0.0f};
    const ColliderId id = solver.AddCollider(post);
    for (int i = 0; i < 60; ++i) solver.Step(0.02f);
    for (int k = 1; k <= 50; ++k) {
        solver.SetColliderPose(id, {mid + Vec3{-1.0f + 2.0f * static_cast<float>(k) / 50.0f, 0.6f, 0.0f}, {}});
        solver.Step(0.02f);
        for (int s = 0; s < solver.SlotCount(); ++s) {
            if (!solver.IsActive(s) || solver.InverseMass(s) == 0.0f) continue;
            const Vec3 p = solver.Position(s);
            const Vec3 c = mid + Vec3{-1.0f + 2.0f * static_cast<float>(k) / 50.0f, 0.0f, 0.0f};
            ASSERT_GT(std::hypot(p.x - c.x, p.z - c.z), 0.25f + 0.1f - 0.05f) << "slot " << s << " at step " << k;
        }
    }
}

// The particle at the contact decides, not the rope: a rope whose far end
// swings does not wake the rope lying quietly under its other end; moving the
// part that lies on it does.
TEST(BoardSettle, OnlyAMovingParticleAtTheContactWakesTheRopeUnderIt) {
    Solver solver;
    AddGround(solver);
    const TargetId x0 = solver.AddTarget({{-2, 0, 0}, {}}), x1 = solver.AddTarget({{2, 0, 0}, {}});
    Rope& under = AddLevelRope(solver, DefaultRopeBlueprint(), RopePoints({-2, 0, 0}, {2, 0, 0}, 0.0f, 0.0f), x1, x0);
    // The upper rope crosses it 0.45 from its near end and runs on 3.4 beyond.
    const Vec3 nearEnd{0, 0, -0.45f}, farEnd{0, 0, 3.4f};
    const TargetId y0 = solver.AddTarget({nearEnd, {}}), y1 = solver.AddTarget({farEnd, {}});
    Rope& over = AddLevelRope(solver, DefaultRopeBlueprint(), RopePoints(nearEnd, farEnd, 0.0f, 0.25f), y1, y0);
    for (int i = 0; i < 600 && !(under.IsAsleep() && over.IsAsleep()); ++i) solver.Step(0.02f);
    ASSERT_TRUE(under.IsAsleep() && over.IsAsleep());
    ASSERT_FALSE(solver.ParticleContacts().empty()) << "one lies on the other";

    for (int k = 1; k <= 100; ++k) {
        solver.SetTargetPose(y1, {farEnd + Vec3{0.25f * std::sin(0.04f * static_cast<float>(k)), 0, 0}, {}});
        solver.Step(0.02f);
        ASSERT_FALSE(over.IsAsleep());
        ASSERT_TRUE(under.IsAsleep()) << "step " << k << ": woken by a swing far from the contact";
    }
    bool woke = false;
    for (int k = 1; k <= 25 && !woke; ++k) {
        solver.SetTargetPose(y0, {nearEnd + Vec3{0.02f * static_cast<float>(k), 0, 0}, {}});
        solver.Step(0.02f);
        woke = !under.IsAsleep();
    }
    EXPECT_TRUE(woke) << "dragging the part that lies on it wakes it";
}

TEST(RopeUnderPull, OverStretchedRopeStaysWholeAndRecovers) {
    Solver solver;
    AddGround(solver);
    const TargetId a = solver.AddTarget({{0, 0, 0}, {}});
    const TargetId b = solver.AddTarget({{2, 0, 0}, {}});
    Rope& r = AddLevelRope(solver, DefaultRopeBlueprint(), RopePoints({0, 0, 0}, {2, 0, 0}, 0.5f, 0.0f), b, a);
    for (int i = 0; i < 50; ++i) solver.Step(0.02f);
    const float rest = r.RestLength();
    // The player pulls the pin 4 units away within a second: far past the rope's length.
    for (int k = 1; k <= 50; ++k) {
        solver.SetTargetPose(b, {{2.0f + 4.0f * static_cast<float>(k) / 50.0f, 0.6f, 0}, {}});
        solver.Step(0.02f);
    }
    for (int i = 0; i < 27; ++i) {
        const Vec3 p = r.Position(i);
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
        EXPECT_GT(p.x, -0.3f);
        EXPECT_LT(p.x, 6.3f);
    }
    EXPECT_GT(r.CurrentLength(), 5.5f) << "held at both ends, it stretches";
    EXPECT_NEAR(r.RestLength(), rest, 1e-5f);
    // Back where it was: the rope goes back to its own length.
    solver.SetTargetPose(b, {{2, 0, 0}, {}});
    for (int i = 0; i < 150; ++i) solver.Step(0.02f);
    EXPECT_LT(r.CurrentLength(), rest * 1.05f);
}

// One scripted scene: a board whose first pin is dragged in a circle.
std::uint64_t RunScript(int steps, std::vector<std::size_t>* contactCounts) {
    Solver solver;
    TangledBoardDef def;
    def.ropes = 8;
    def.pillars = 2;
    const TangledBoard board = BuildTangledBoard(solver, def);
    const Vec3 home = board.pinPositions[0];
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        const Vec3 p = home + Vec3{0.8f * std::sin(2.0f * t), 0.6f, 0.8f * std::cos(2.0f * t) - 0.8f};
        solver.SetTargetPose(board.pinTargets[0], {p, {}});
        solver.SetColliderPose(board.pins[0], {p + Vec3{0, 0.3f, 0}, {}});
        if (i == 400) solver.GetRope(3).Tear(10);
        if (i == 600) solver.GetRope(1).ChangeLength(solver.GetRope(1).RestLength() + 0.5f);
        solver.Step(0.02f);
        if (contactCounts) contactCounts->push_back(solver.ParticleContacts().size() * 1000 + solver.ColliderContacts().size());
    }
    return solver.StateHash();
}

TEST(Determinism, SameInputsGiveTheSameBitsAfterAThousandSteps) {
    std::vector<std::size_t> first, second;
    const std::uint64_t a = RunScript(1000, &first);
    const std::uint64_t b = RunScript(1000, &second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first, second);
    EXPECT_NE(a, RunScript(999, nullptr)) << "the hash sees the last step";
}

// What the sleeping particles find is kept from step to step; making the solver
// find it again every step (a filter written with its own value) changes no bit.
TEST(Determinism, KeptSleepingContactsGiveTheSameBitsAsFindingThemEveryStep) {
    auto run = [](bool refind) {
        Solver solver;
        const TangledBoard board = BuildTangledBoard(solver);
        for (int i = 0; i < 400; ++i) solver.Step(0.02f);  // most of the board asleep
        std::vector<std::size_t> counts;
        const std::size_t pin = static_cast<std::size_t>(board.ropePins[0].first);
        const Vec3 home = board.pinPositions[pin];
        for (int i = 0; i < 200; ++i) {
            const float a = 0.05f * static_cast<float>(i);
            const Vec3 p = home + Vec3{0.6f * std::sin(a), 0.6f, 0.6f * std::cos(a) - 0.6f};
            solver.SetTargetPose(board.pinTargets[pin], {p, {}});
            solver.SetColliderPose(board.pins[pin], {p + Vec3{0, 0.3f, 0}, {}});
            if (refind) solver.SetFilter(19 * Rope::kSlots + 13, solver.Filter(19 * Rope::kSlots + 13));
            solver.Step(0.02f);
            counts.push_back(solver.ParticleContacts().size() * 1000 + solver.ColliderContacts().size());
        }
        int asleep = 0;
        for (int r = 0; r < solver.RopeCount(); ++r) asleep += solver.GetRope(r).IsAsleep() ? 1 : 0;
        return std::make_tuple(solver.StateHash(), counts, asleep);
    };
    const auto [kept, keptCounts, asleep] = run(false);
    const auto [found, foundCounts, asleepToo] = run(true);
    EXPECT_GT(asleep, 10) << "the scene must have sleeping ropes to mean anything";
    EXPECT_EQ(kept, found);
    EXPECT_EQ(keptCounts, foundCounts);
    EXPECT_EQ(asleep, asleepToo);
}

TEST(Tearing, TornRopeFallsInTwoPieces) {
    SolverDef def = DefaultSolverDef();
    Solver solver(def);
    RopeBlueprint bp = DefaultRopeBlueprint();
    bp.attachments = {AttachmentGroupDef{{0}, true, 0.0f}, AttachmentGroupDef{{26}, true, 0.0f}};
    const Vec3 left{-1, 2, 0}, right{1, 2, 0};
    Rope& r = solver.CreateRope(bp, std::vector<Vec3>{left, {0, 1.2f, 0}, right});
    r.Attach(0, solver.AddTarget({left, {}}));
    r.Attach(1, solver.AddTarget({right, {}}));
    for (int i = 0; i < 100; ++i) solver.Step(0.02f);
    const float length = r.RestLength();
    ASSERT_TRUE(r.Tear(13));
    for (int i = 0; i < 800 && !r.IsAsleep(); ++i) solver.Step(0.02f);
    EXPECT_TRUE(r.IsAsleep());
    // Each piece hangs straight down from its support, half the rope long.
    const int loose0 = r.Elements()[12].b, loose1 = r.Elements()[13].a;
    ASSERT_NE(loose0, loose1);
    const Vec3 e0 = solver.Position(loose0), e1 = solver.Position(loose1);
    EXPECT_NEAR(e0.x, left.x, 0.1f);
    EXPECT_NEAR(e1.x, right.x, 0.1f);
    EXPECT_NEAR(e0.y, left.y - 13.0f / 26.0f * length, 0.05f);
    EXPECT_NEAR(e1.y, right.y - 13.0f / 26.0f * length, 0.05f);
    EXPECT_NEAR(r.RestLength(), length, 1e-4f) << "tearing keeps the material";
}

}  // namespace
}  // namespace plexo::rope
