/*
 * Checks the two gates a level record passes: ParseLevelRecord, which turns JSON text into a
 * record and judges its form and number types, and ValidateLevelRecord, which judges whether the
 * values make a playable board. Both return an empty string for success or one line naming the
 * fault. The refusal tests for validation start from a small valid level, make one edit and look
 * for the matching line, so SmallLevel must itself stay valid. A last set of records sits on the
 * limits and must pass, which catches a bound that is off by one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "game/LevelRecordJson.h"

using namespace plexo;
using namespace plexo::VeyData::CreatorMode;

namespace {

// A rope of 25 points from a to b along a straight line.
VoraData Straight(engine::Vec3 a, engine::Vec3 b) {
    VoraData v;
    // k runs to 24 inclusive, so the first point is a and point 24 is b. Validation looks for a
    // pin under point 24, which is why b has to be a pin's position.
    for (int k = 0; k < 25; ++k) v.Particles.push_back({a + (b - a) * (k / 24.0f)});
    return v;
}

LevelCreatorSaveData SmallLevel() {
    LevelCreatorSaveData r;
    r.MapId = 1;  // 4 x 6, offsets 1.5 / 2.5
    // These are the opposite corner slots (0, 0) and (3, 5). One pin is locked so that the round
    // trip has a true to carry over.
    r.pinsData = {{{-1.5f, 0, -2.5f}, false}, {{1.5f, 0, 2.5f}, true}};
    r.ropesData = {Straight({-1.5f, 0, -2.5f}, {1.5f, 0, 2.5f})};
    return r;
}

}  // namespace

TEST(LevelRecord, RoundTripsThroughJson) {
    LevelCreatorSaveData r = SmallLevel();
    r.columnsData = {{{0.5f, 0, 0.5f}}};
    // The rotation is a quarter turn about y. Its length is the root of 2 x 0.7071 x 0.7071, about
    // 0.99999, so validation has to allow a little rounding around 1.
    r.clampsData = {{{0, 0, 0}, {0, 0.7071f, 0, 0.7071f}}};
    // A key needs both a rope with its index and a clamp; rope 0 and the clamp above meet that, so
    // the validation at the end passes.
    r.keysData = {{0}};
    r.lockSlotsData = {{3}, {-1}};
    r.HasMoveCount = true;
    r.MoveCount = 7;
    r.HasTimeLimit = true;
    r.TimeLimit = 45;
    LevelCreatorSaveData back;
    ASSERT_EQ(ParseLevelRecord(LevelRecordToJson(r), back), "");
    EXPECT_EQ(back.pinsData.size(), 2u);
    EXPECT_TRUE(back.pinsData[1].IsLocked);
    ASSERT_EQ(back.ropesData.size(), 1u);
    EXPECT_EQ(back.ropesData[0].Particles[24].position, r.ropesData[0].Particles[24].position);
    // Compared exactly, so the writer must print enough digits for 0.7071f to read back as the
    // same float.
    EXPECT_EQ(back.clampsData[0].Rotation.w, 0.7071f);
    EXPECT_EQ(back.lockSlotsData[1].Index, -1);
    EXPECT_EQ(back.MoveCount, 7);
    EXPECT_EQ(back.TimeLimit, 45);
    EXPECT_EQ(back.MapId, 1);
    EXPECT_EQ(ValidateLevelRecord(back), "");
}

TEST(LevelRecord, AbsentMembersKeepDefaultsAndUnknownAreIgnored) {
    LevelCreatorSaveData r;
    // The unknown member holds an object with an array inside, so the parser has to step over
    // nested values and not just a plain one.
    ASSERT_EQ(ParseLevelRecord(R"({"MapId": 3, "editorOnly": {"a": [1,2]}})", r), "");
    EXPECT_EQ(r.MapId, 3);
    EXPECT_FALSE(r.HasTimeLimit);
    EXPECT_TRUE(r.ropesData.empty());
}

TEST(LevelRecord, MalformedFilesGiveOneClearLine) {
    // Each error names the member at fault, so a level designer can find it.
    struct Case { const char* text; const char* error; } cases[] = {
        {"", "level record: not JSON"},
        {"{\"MapId\": 1", "level record: not JSON"},
        {"[]", "level record: expected an object"},
        {R"({"MapId": "big"})", "level record: MapId: expected an integer"},
        {R"({"MapId": 1.5})", "level record: MapId: expected an integer"},
        {R"({"MapId": 99999999999})", "level record: MapId: number out of range"},
        {R"({"HasMoveCount": 1})", "level record: HasMoveCount: expected true or false"},
        {R"({"ropesData": {}})", "level record: ropesData: expected an array"},
        {R"({"ropesData": [{"Particles": [{"position": {"x": "a"}}]}]})",
         "level record: ropesData[0].Particles[0].position.x: expected a number"},
        {R"({"pinsData": [{"Position": {"x": 1e300}}]})", "level record: pinsData[0].Position.x: number out of range"},
    };
    // Two rows fail on size, not on type: 99999999999 is above the largest 32-bit int, 2147483647,
    // and 1e300 is fine as a double but too big for a float.
    for (auto c : cases) {
        LevelCreatorSaveData r;
        // 42 appears in none of the texts, so a value kept from a failed parse, such as the 1
        // before the missing brace, would show.
        r.MapId = 42;
        std::string err = ParseLevelRecord(c.text, r);
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.text << " gave: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(r.MapId, 42) << "a failed parse leaves the record alone";
    }
}

TEST(LevelRecord, ValidationCatchesWhatWouldBreakTheBuild) {
    struct Case { const char* why; void (*edit)(LevelCreatorSaveData&); const char* error; } cases[] = {
        {"short rope", [](LevelCreatorSaveData& r) { r.ropesData[0].Particles.resize(24); },
         "ropesData[0]: 24 points, a rope needs at least 25"},
        {"no pin at an end", [](LevelCreatorSaveData& r) { r.pinsData.pop_back(); },
         "ropesData[0]: no pin under point 24 (1.5, 0, 2.5)"},
        {"pin off board", [](LevelCreatorSaveData& r) { r.pinsData[0].Position.x = -2.1f; },
         "pinsData[0].Position (-2.1, 0, -2.5): pin off the board"},
        {"key rope missing", [](LevelCreatorSaveData& r) { r.keysData = {{3}}; r.clampsData = {{}}; },
         "keysData[0]: no rope 3"},
        {"key without clamp", [](LevelCreatorSaveData& r) { r.keysData = {{0}}; },
         "keysData: a key needs a clamp for its padlock"},
        {"board too small", [](LevelCreatorSaveData& r) { r.MapId = -3; },
         "MapId -3 gives no playable board (-2 … 5)"},
        {"board larger than the slot pool", [](LevelCreatorSaveData& r) { r.MapId = 6; },
         "MapId 6 gives no playable board (-2 … 5)"},
        {"column off board", [](LevelCreatorSaveData& r) { r.columnsData = {{{2.0f, 0, 0}}}; },
         "columnsData[0].Position (2, 0, 0): column off the board"},
    };
    for (const auto& c : cases) {
        LevelCreatorSaveData r = SmallLevel();
        ASSERT_EQ(ValidateLevelRecord(r), "");
        // The row with rope 3 also adds a clamp, since a key without one is a fault of its own.
        // For the pin, x = -2.1 plus the offset 1.5 is -0.6, nearer to column -1 than to 0; for
        // the column, 2.0 + 1.5 is 3.5, past the last column, 3.
        c.edit(r);
        EXPECT_EQ(ValidateLevelRecord(r), c.error) << c.why;
    }
}

// Values that parse but are out of range: each is refused whole with one line
// naming the member and the value (a refused level opens as an empty board).
TEST(LevelRecord, OutOfRangeValuesAreRefusedWithMemberAndValue) {
    // 3e38 is finite, since a float reaches about 3.4e38, but its square overflows, so a test for
    // finiteness alone would let it through to the length sums. NaN compares false with any bound,
    // so a check written as x < low or x > high would miss it.
    const float huge = 3e38f, nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* why;
        // This is a std::function because some of the edits capture huge, nan or inf; the plain
        // function pointer of the other tables takes only lambdas without captures.
        std::function<void(LevelCreatorSaveData&)> edit;
        std::string error;
    } cases[] = {
        // One far interior point made the rope's length NaN and the level won itself.
        {"interior point far away", [&](LevelCreatorSaveData& r) { r.ropesData[0].Particles[7].position.x = huge; },
         "ropesData[0].Particles[7].position (3e+38, 0, -1.04167) is not a finite point within the board's "
         "reach (x within ±2.5, z within ±3.5, y within -1 … 3)"},
        {"interior point NaN", [&](LevelCreatorSaveData& r) { r.ropesData[0].Particles[12].position.z = nan; },
         "ropesData[0].Particles[12].position (0, 0, nan) is not a finite point within the board's reach"},
        {"interior point too high", [&](LevelCreatorSaveData& r) { r.ropesData[0].Particles[3].position.y = 50; },
         "ropesData[0].Particles[3].position (-1.125, 50, -1.875) is not a finite point"},
        {"interior point just past the reach",
         [](LevelCreatorSaveData& r) { r.ropesData[0].Particles[5].position.x = 2.51f; },
         "ropesData[0].Particles[5].position (2.51, 0, -1.45833) is not a finite point"},
        {"rope position infinite", [&](LevelCreatorSaveData& r) { r.ropesData[0].Position.y = -inf; },
         "ropesData[0].Position (0, -inf, 0) is not a finite point"},
        {"pin height NaN", [&](LevelCreatorSaveData& r) { r.pinsData[1].Position.y = nan; },
         "pinsData[1].Position (1.5, nan, 2.5) is not a finite point"},
        {"column far away", [&](LevelCreatorSaveData& r) { r.columnsData = {{{0.5f, 0, huge}}}; },
         "columnsData[0].Position (0.5, 0, 3e+38) is not a finite point"},
        {"clamp NaN", [&](LevelCreatorSaveData& r) { r.clampsData = {{{nan, 0, 0}, {}}}; },
         "clampsData[0].Position (nan, 0, 0) is not a finite point"},
        {"clamp rotation zero", [](LevelCreatorSaveData& r) { r.clampsData = {{{0, 0, 0}, {0, 0, 0, 0}}}; },
         "clampsData[0].Rotation (0, 0, 0, 0) is not a rotation (a quaternion of length 1)"},
        {"clamp rotation NaN", [&](LevelCreatorSaveData& r) { r.clampsData = {{{0, 0, 0}, {0, nan, 0, 1}}}; },
         "clampsData[0].Rotation (0, nan, 0, 1) is not a rotation"},
        // A rope of 100k points won on its own; the solver holds 37 per rope.
        {"100k points", [](LevelCreatorSaveData& r) { r.ropesData[0].Particles.resize(100000, {{0, 0, 0}}); },
         "ropesData[0]: 100000 points, a rope has at most 37"},
        {"38 points", [](LevelCreatorSaveData& r) { r.ropesData[0].Particles.resize(38, {{1.5f, 0, 2.5f}}); },
         "ropesData[0]: 38 points, a rope has at most 37"},
        // 400 ropes took 5.4 GB and minutes to build.
        {"400 ropes", [](LevelCreatorSaveData& r) { r.ropesData.resize(400, r.ropesData[0]); },
         "ropesData: 400 ropes, more than the 24 slots of a 4 x 6 board"},
        {"too many pins", [](LevelCreatorSaveData& r) { r.pinsData.resize(25, r.pinsData[0]); },
         "pinsData: 25 pins, more than the 24 slots of a 4 x 6 board"},
        {"too many columns", [](LevelCreatorSaveData& r) { r.columnsData.resize(25, {{0.5f, 0, 0.5f}}); },
         "columnsData: 25 columns, more than the 24 slots of a 4 x 6 board"},
        {"too many clamps", [](LevelCreatorSaveData& r) { r.clampsData.resize(1000); },
         "clampsData: 1000 clamps, more than the 24 slots of a 4 x 6 board"},
        {"too many blocked slots", [](LevelCreatorSaveData& r) { r.lockSlotsData.resize(25); },
         "lockSlotsData: 25 blocked slots, more than the 24 slots of a 4 x 6 board"},
        {"more keys than ropes", [](LevelCreatorSaveData& r) { r.keysData = {{0}, {0}}; r.clampsData = {{}}; },
         "keysData: 2 keys for 1 ropes"},
        {"TimeLimit -5", [](LevelCreatorSaveData& r) { r.HasTimeLimit = true; r.TimeLimit = -5; },
         "TimeLimit -5: a time limit is 1 … 3600 seconds"},
        {"TimeLimit 0", [](LevelCreatorSaveData& r) { r.HasTimeLimit = true; r.TimeLimit = 0; },
         "TimeLimit 0: a time limit is 1 … 3600 seconds"},
        {"TimeLimit huge", [](LevelCreatorSaveData& r) { r.HasTimeLimit = true; r.TimeLimit = 2147483647; },
         "TimeLimit 2147483647: a time limit is 1 … 3600 seconds"},
        {"MoveCount -1", [](LevelCreatorSaveData& r) { r.HasMoveCount = true; r.MoveCount = -1; },
         "MoveCount -1: a move limit is 1 … 999 moves"},
        {"MoveCount 0", [](LevelCreatorSaveData& r) { r.HasMoveCount = true; r.MoveCount = 0; },
         "MoveCount 0: a move limit is 1 … 999 moves"},
        {"MoveCount 1000", [](LevelCreatorSaveData& r) { r.HasMoveCount = true; r.MoveCount = 1000; },
         "MoveCount 1000: a move limit is 1 … 999 moves"},
    };
    for (const auto& c : cases) {
        LevelCreatorSaveData r = SmallLevel();
        // If the base level were refused already, the row would prove nothing about its edit.
        ASSERT_EQ(ValidateLevelRecord(r), "");
        c.edit(r);
        const std::string err = ValidateLevelRecord(r);
        // Only the start is compared, because several rows leave out the closing part of the
        // message, such as the ranges of the reach.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.why << " gave: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
}

TEST(LevelRecord, ValuesAtTheEdgesOfTheirRangesAreAccepted) {
    struct Case { const char* why; void (*edit)(LevelCreatorSaveData&); } cases[] = {
        {"37 points", [](LevelCreatorSaveData& r) { r.ropesData[0].Particles.resize(37, {{1.5f, 0, 2.5f}}); }},
        {"points at the edge of the reach",
         [](LevelCreatorSaveData& r) {
             // Two opposite corners of the allowed box. On this board the reach is the slot offset
             // plus 1, so 1.5 gives 2.5 and 2.5 gives 3.5, and the bounds are inclusive: x = 2.5
             // passes here where 2.51 is refused above.
             r.ropesData[0].Particles[5].position = {-2.5f, -1.0f, 3.5f};
             r.ropesData[0].Particles[6].position = {2.5f, 3.0f, -3.5f};
         }},
        {"limits at their ends",
         [](LevelCreatorSaveData& r) {
             r.HasTimeLimit = true;
             // This pairs the longest time with the fewest moves; the next row swaps the ends, so
             // two records cover four bounds.
             r.TimeLimit = 3600;
             r.HasMoveCount = true;
             r.MoveCount = 1;
         }},
        {"other ends",
         [](LevelCreatorSaveData& r) {
             r.HasTimeLimit = true;
             r.TimeLimit = 1;
             r.HasMoveCount = true;
             r.MoveCount = 999;
         }},
        // Without their switch the numbers are never read.
        {"limits switched off", [](LevelCreatorSaveData& r) { r.TimeLimit = -5; r.MoveCount = -1; }},
        {"a pin with many ropes", [](LevelCreatorSaveData& r) { r.ropesData.resize(24, r.ropesData[0]); }},
        {"every slot a pin on the largest board",
         [](LevelCreatorSaveData& r) {
             r.MapId = 5;
             // The base level's pins and rope must go: with its 2 pins there would be 82 on a
             // board of 8 x 10 = 80 slots.
             r.pinsData.clear();
             r.ropesData.clear();
             // Pins are added column by column, so slot (x, y) gets index 10x + y.
             for (int x = 0; x < 8; ++x)
                 for (int y = 0; y < 10; ++y) r.pinsData.push_back({{x - 3.5f, 0, y - 4.5f}, false});
             for (int i = 0; i < 40; ++i) {
                 // Pins 2i and 2i + 1 are neighbours in one column because a column holds an even
                 // 10: i = 5 takes pins 10 and 11, slots (1, 0) and (1, 1). The 40 ropes thus use
                 // each of the 80 pins once.
                 engine::Vec3 a = r.pinsData[static_cast<std::size_t>(2 * i)].Position;
                 engine::Vec3 b = r.pinsData[static_cast<std::size_t>(2 * i + 1)].Position;
                 r.ropesData.push_back(Straight(a, b));
             }
         }},
    };
    for (const auto& c : cases) {
        LevelCreatorSaveData r = SmallLevel();
        c.edit(r);
        EXPECT_EQ(ValidateLevelRecord(r), "") << c.why;
    }
}
