#pragma once
// One reference scene shared by the determinism test, the settling test and the
// benchmark: an 8 × 10 board (slots 1.0 apart, centred on the origin) with pins
// as capsules, a few columns, the board plane, and ropes between pin pairs that
// cross over one another in layers, each built the way a level builds them
// (25 points, ends lowered 0.1 into their pins, four end attachments).
#include <cstdint>
#include <vector>

#include "platform/rope/Solver.h"

namespace plexo::rope {

struct TangledBoardDef {
    int columns = 8;
    int rows = 10;
    int ropes = 20;
    int pillars = 4;             // columns standing on free slots
    std::uint32_t seed = 1;
    float pinRadius = 0.12f;     // units
    float pinHalfHeight = 0.3f;  // units; the capsule's centre stands at y = 0.3
    float pillarRadius = 0.25f;
    float planeY = -0.12f;       // board surface under the ropes
};

struct TangledBoard {
    std::vector<Vec3> pinPositions;  // board space = solver space = world here
    std::vector<ColliderId> pins;
    std::vector<TargetId> pinTargets;
    std::vector<ColliderId> pillars;
    ColliderId plane = kNone;
    std::vector<std::pair<int, int>> ropePins;  // per rope: pin at point 0, pin at point 24
};

// The filters the game gives rope particles and what pins collide with.
constexpr std::int32_t kBoardMidFilter = MakeFilter(0x0001, 0xFFFF);
constexpr std::int32_t kBoardHeadFilter = MakeFilter(0x8000, 0x1FFF);
constexpr std::int32_t kBoardPreHeadFilter = MakeFilter(0x2000, 0x1FFF);
constexpr std::int32_t kBoardPinFilter = MakeFilter(0x0002, 0x1FFF);

// Places pins, pillars, the plane and the ropes into an empty solver.
TangledBoard BuildTangledBoard(Solver& solver, const TangledBoardDef& def = TangledBoardDef{});

// The 25 points of one rope between two pin positions, crossing others at `lift`.
std::vector<Vec3> RopePoints(Vec3 from, Vec3 to, float bulge, float lift);

// Creates a rope from level points the way a level build does and binds its
// end groups to the two pin targets (groups 0, 1 at the last point's pin).
Rope& AddLevelRope(Solver& solver, const RopeBlueprint& bp, const std::vector<Vec3>& points, TargetId startPin,
                   TargetId endPin);

}  // namespace plexo::rope
