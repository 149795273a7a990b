// The grid's candidate pairs are exactly those of testing every pair, also
// while the pair list of the awake particles is kept from step to step (pins
// circling slowly keep it, a fast drag and ropes waking and sleeping renew it).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rope/TangledBoard.h"

using namespace plexo::rope;

namespace {

struct Motion {
    const char* name;
    float sleepThreshold;
    float radius;  // of the pins' circles, units
    float turnsPerSecond;
    int pins;      // how many pins move (the first ones)
};

TEST(Broadphase, GridFindsThePairsOfTestingAllPairsWhileThingsMove) {
    const Motion motions[] = {
        {"every pin circling slowly, all awake", 0.0f, 0.3f, 0.5f, 40},
        {"one pin dragged fast, the rest asleep", 0.005f, 0.8f, 4.0f, 1},
        {"a few pins circling, ropes waking and sleeping", 0.005f, 0.3f, 1.0f, 3},
    };
    for (const Motion& m : motions) {
        Solver solver;
        const TangledBoard board = BuildTangledBoard(solver);
        solver.SetSleepThreshold(m.sleepThreshold);
        for (int i = 0; i < 200; ++i) solver.Step(0.02f);
        std::vector<std::pair<int, int>> grid, all;
        int compared = 0;
        for (int i = 0; i < 150; ++i) {
            const float a = 6.2831853f * m.turnsPerSecond * 0.02f * static_cast<float>(i);
            for (int p = 0; p < m.pins && p < static_cast<int>(board.pinTargets.size()); ++p) {
                const std::size_t k = static_cast<std::size_t>(p);
                const Vec3 at = board.pinPositions[k] + Vec3{m.radius * (std::cos(a) - 1.0f), 0.0f, m.radius * std::sin(a)};
                solver.SetTargetPose(board.pinTargets[k], Pose{at, {}});
                solver.SetColliderPose(board.pins[k], Pose{at + Vec3{0.0f, 0.3f, 0.0f}, {}});
            }
            solver.Step(0.02f);
            solver.CandidatePairs(false, grid);
            solver.CandidatePairs(true, all);
            ASSERT_EQ(grid, all) << m.name << ", step " << i;
            compared += grid.empty() ? 0 : 1;
        }
        EXPECT_GT(compared, 100) << m.name << ": the board must hold pairs to mean anything";
    }
}

}  // namespace
