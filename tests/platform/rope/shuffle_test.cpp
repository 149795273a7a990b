// The shuffle: the board, the pins and the solver turn 180° about z over a
// second while gravity is reversed in the solver's space and the board plane
// drops out of the way. The board must then show mirrored left to right, the
// ropes still resting on it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rope/TangledBoard.h"

namespace plexo::rope {
namespace {

TEST(Shuffle, TurnedSolverShowsTheBoardMirroredWithRopesStillOnIt) {
    Solver solver;
    TangledBoardDef def;
    def.ropes = 6;
    def.pillars = 0;
    const TangledBoard board = BuildTangledBoard(solver, def);
    for (int i = 0; i < 400; ++i) solver.Step(0.02f);
    std::vector<Vec3> before;
    for (int s = 0; s < solver.SlotCount(); ++s) before.push_back(solver.WorldPosition(s));

    const Vec3 g = solver.Gravity();
    const float planeY = -0.12f;
    auto placePins = [&](Quat turn) {
        for (std::size_t i = 0; i < board.pins.size(); ++i) {
            const Vec3 p = turn * board.pinPositions[i];
            solver.SetTargetPose(board.pinTargets[i], {p, turn});  // the ends turn with the board
            solver.SetColliderPose(board.pins[i], {p + Vec3{0, 0.3f, 0}, {}});  // pins stay upright
        }
    };
    solver.SetColliderPose(board.plane, {{0, -5.0f, 0}, {}}, true);
    for (int k = 1; k <= 50; ++k) {
        const float t = static_cast<float>(k) / 50.0f;
        const Quat turn = Quat::AngleAxis(180.0f * t, Vec3::Forward());
        solver.SetPose({{}, turn});
        placePins(turn);
        solver.SetGravity(g + (-g - g) * t);
        solver.Step(0.02f);
    }
    // The plane comes back from below.
    solver.SetColliderPose(board.plane, {{0, -1.0f, 0}, {}}, true);
    for (int k = 1; k <= 12; ++k) {
        solver.SetColliderPose(board.plane, {{0, -1.0f + (planeY + 1.0f) * static_cast<float>(k) / 12.0f, 0}, {}});
        solver.Step(0.02f);
    }
    for (int i = 0; i < 150; ++i) solver.Step(0.02f);

    EXPECT_EQ(solver.Gravity().y, -g.y);
    int mirrored = 0, active = 0;
    float drift = 0.0f;
    for (int s = 0; s < solver.SlotCount(); ++s) {
        if (!solver.IsActive(s)) continue;
        ++active;
        const Vec3 w = solver.WorldPosition(s);
        ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
        EXPECT_GT(w.y, planeY - 0.12f) << "slot " << s << " fell through the board";
        EXPECT_LT(w.y, 0.6f) << "slot " << s << " is not lying on the board";
        const Vec3 b = before[static_cast<std::size_t>(s)];
        const float off = std::hypot(w.x + b.x, w.z - b.z);
        if (solver.InverseMass(s) == 0.0f) {
            EXPECT_LT(off, 1e-3f) << "slot " << s << ": the ends turned with their pins";
        }
        if (off < 0.25f) ++mirrored;
        drift += off;
    }
    // While the plane is away the ropes sag (about a unit) and settle again when
    // it comes back, so they shift; the layout still reads mirrored.
    EXPECT_GT(mirrored, active / 2) << "the board reads mirrored left to right";
    EXPECT_LT(drift / static_cast<float>(active), 0.6f);
}

}  // namespace
}  // namespace plexo::rope
