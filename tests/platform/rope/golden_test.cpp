// The solver's results are part of the shipped content (every level file was
// verified against them), so a speed-up must leave every bit where it was. The
// reference board, with all its pins circling or at rest or its ropes flung at the
// speed limit, stepped from a fixed
// start: the state hashes were recorded from the solver the content was made with.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rope/TangledBoard.h"

using namespace plexo::rope;

namespace {

struct Case {
    const char* name;
    float sleepThreshold;
    bool movePegs;
    bool tear;             // a torn rope and a lengthened one on the way
    bool thrown;           // three ropes torn and flung off the board so hard that the speed clamp holds them
    std::uint64_t hash;
};

const Case kCases[] = {
    {"awake, at rest", 0.0f, false, false, false, 0xb2bd59bdc7abe4d3ull},
    {"pins circling", 0.005f, true, false, false, 0x31353ac31936fe32ull},
    {"pins circling, torn and spooled", 0.005f, true, true, false, 0x926f0a33ae3adbcfull},
    {"thrown at the speed limit", 0.0f, false, false, true, 0x5c8272f4c89eb9f1ull},
};

std::uint64_t Play(const Case& c) {
    Solver solver;
    const TangledBoard board = BuildTangledBoard(solver);
    solver.SetSleepThreshold(c.sleepThreshold);
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 300; ++i) {
        if (c.movePegs && i >= 100) {
            const float t = 0.02f * static_cast<float>(i - 100);
            const float a = 3.14159265f * t;
            for (std::size_t p = 0; p < board.pinTargets.size(); ++p) {
                const Vec3 at = board.pinPositions[p] + Vec3{0.3f * std::cos(a) - 0.3f, 0.0f, 0.3f * std::sin(a)};
                solver.SetTargetPose(board.pinTargets[p], Pose{at, {}});
                solver.SetColliderPose(board.pins[p], Pose{at + Vec3{0.0f, 0.3f, 0.0f}, {}});
            }
        }
        if (c.thrown && i == 100) {
            solver.GetRope(3).Tear(12);
            solver.GetRope(7).Tear(6);
            solver.GetRope(11).Tear(18);
            solver.SetGravity({300.0f, 4000.0f, 150.0f});
        }
        if (c.tear && i == 150) solver.GetRope(3).Tear(12);
        if (c.tear && i == 160) {
            Rope& r = solver.GetRope(7);
            r.SetCursor(0.5f, true);
            r.ChangeLength(r.RestLength() * 1.3f);
        }
        solver.Step(0.02f);
        if (i % 10 == 9) {
            h ^= solver.StateHash();
            h *= 1099511628211ull;
            h ^= solver.ParticleContacts().size() * 1000 + solver.ColliderContacts().size();
            h *= 1099511628211ull;
        }
    }
    return h;
}

TEST(Golden, ReferenceBoardStepsBitForBitAsRecorded) {
    const bool print = std::getenv("PLEXO_PRINT_GOLDEN") != nullptr;
    for (const Case& c : kCases) {
        const std::uint64_t h = Play(c);
        if (print) std::printf("    {\"%s\", ..., 0x%016" PRIx64 "ull},\n", c.name, h);
        else EXPECT_EQ(h, c.hash) << c.name;
    }
}

}  // namespace
