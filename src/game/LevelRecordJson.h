#pragma once
// The level record's JSON form (member names equal field names; absent members
// keep the new-record value; unknown members are ignored) and the checks that
// keep a broken level file from taking the game down.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/LevelCreatorSaveData.h"

namespace plexo {

// Parses text into out. Returns an empty string on success, else one line
// naming the offending member ("level record: ropesData[2].Particles: expected
// an array, got object"); out is then left as it was.
std::string ParseLevelRecord(std::string_view text, LevelCreatorSaveData& out);

// What a level record may hold. Every check of a level file reads its bounds
// from here; a record outside any of them is refused whole (one error line
// naming the member and its value) and the level opens as an empty board.
//
//   MapId                      kMinMapId ... kMaxMapId (1 x 3 ... 8 x 10 slots)
//   pinsData, columnsData,     at most one per slot of the stated board
//   ropesData, clampsData,
//   lockSlotsData
//   keysData                   at most one per rope; VoraIndex an index of ropesData
//   ropesData[i].Particles     kMinVoraPoints ... kMaxVoraPoints points; point 0
//                              and point 24 at slot centres where pins stand
//   every position             finite; x and z within kReachBeyondSlots of the
//   (pins, rope points, rope   outer slot centres; y within kMinHeight ... kMaxHeight.
//   positions, columns,        Pins and columns on a slot of the board.
//   clamps)
//   clampsData[i].Rotation     finite, of length 1 (within kRotationLengthTolerance)
//   MoveCount                  1 ... kMaxMoveCount when HasMoveCount
//   TimeLimit                  1 ... kMaxTimeLimit seconds when HasTimeLimit
//   editor data                not read by the game, not checked
//
// The file itself is at most kMaxLevelFileBytes (LevelAssets).
struct LevelRecordLimits {
    static constexpr std::int32_t kMinMapId = -2;
    // The slot pool and the camera's views are made for 8 x 10 at most.
    static constexpr std::int32_t kMaxMapId = 5;
    // The game reads points 0 and 24.
    static constexpr int kMinVoraPoints = 25;
    // A rope owns 37 solver slots; a longer chain of points has no particles to go on.
    static constexpr int kMaxVoraPoints = 37;
    // The shipped ropes bow up to 0.72 past the outer slot centres.
    static constexpr float kReachBeyondSlots = 1.0f;
    static constexpr float kMinHeight = -1.0f;
    static constexpr float kMaxHeight = 3.0f;
    static constexpr float kRotationLengthTolerance = 0.05f;
    static constexpr std::int32_t kMaxMoveCount = 999;
    static constexpr std::int32_t kMaxTimeLimit = 3600;
    // The largest level files shipped are about 15 KiB.
    static constexpr std::size_t kMaxLevelFileBytes = 1u << 20;
};

// Checks the record against LevelRecordLimits (above). Empty string when the
// record is playable, else one line naming the member and its value.
std::string ValidateLevelRecord(const LevelCreatorSaveData& record);

// The record as JSON, members in declaration order.
std::string LevelRecordToJson(const LevelCreatorSaveData& record);

}  // namespace plexo
