#include <gtest/gtest.h>

#include "game/LevelRecordJson.h"

using namespace plexo;
using namespace plexo::VeyData::CreatorMode;

namespace {

// A rope of 25 points from a to b along a straight line.
VoraData Straight(engine::Vec3 a, engine::Vec3 b) {
    VoraData v;
    for (int k = 0; k < 25; ++k) v.Particles.push_back({a + (b - a) * (k / 24.0f)});
    return v;
}

LevelCreatorSaveData SmallLevel() {
    LevelCreatorSaveData r;
    r.MapId = 1;  // 4 x 6, offsets 1.5 / 2.5
    r.pinsData = {{{-1.5f, 0, -2.5f}, false}, {{1.5f, 0, 2.5f}, true}};
    r.ropesData = {Straight({-1.5f, 0, -2.5f}, {1.5f, 0, 2.5f})};
    return r;
}

}  // namespace

TEST(LevelRecord, RoundTripsThroughJson) {
    LevelCreatorSaveData r = SmallLevel();
    r.columnsData = {{{0.5f, 0, 0.5f}}};
    r.clampsData = {{{0, 0, 0}, {0, 0.7071f, 0, 0.7071f}}};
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
    EXPECT_EQ(back.clampsData[0].Rotation.w, 0.7071f);
    EXPECT_EQ(back.lockSlotsData[1].Index, -1);
    EXPECT_EQ(back.MoveCount, 7);
    EXPECT_EQ(back.TimeLimit, 45);
    EXPECT_EQ(back.MapId, 1);
    EXPECT_EQ(ValidateLevelRecord(back), "");
}

TEST(LevelRecord, AbsentMembersKeepDefaultsAndUnknownAreIgnored) {
    LevelCreatorSaveData r;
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
    for (auto c : cases) {
        LevelCreatorSaveData r;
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
         "ropesData[0]: no pin under point 24"},
        {"pin off board", [](LevelCreatorSaveData& r) { r.pinsData[0].Position.x = -3.0f; },
         "pinsData[0]: pin off the board"},
        {"key rope missing", [](LevelCreatorSaveData& r) { r.keysData = {{3}}; r.clampsData = {{}}; },
         "keysData[0]: no rope 3"},
        {"key without clamp", [](LevelCreatorSaveData& r) { r.keysData = {{0}}; },
         "keysData: a key needs a clamp for its padlock"},
        {"board too small", [](LevelCreatorSaveData& r) { r.MapId = -3; }, "MapId -3 gives no playable board"},
        {"column off board", [](LevelCreatorSaveData& r) { r.columnsData = {{{9, 0, 0}}}; },
         "columnsData[0]: column off the board"},
    };
    for (const auto& c : cases) {
        LevelCreatorSaveData r = SmallLevel();
        ASSERT_EQ(ValidateLevelRecord(r), "");
        c.edit(r);
        EXPECT_EQ(ValidateLevelRecord(r), c.error) << c.why;
    }
}
