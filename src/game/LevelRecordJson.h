#pragma once
// The level record's JSON form (member names equal field names; absent members
// keep the new-record value; unknown members are ignored) and the checks that
// keep a broken level file from taking the game down.
#include <string>
#include <string_view>

#include "game/LevelCreatorSaveData.h"

namespace plexo {

// Parses text into out. Returns an empty string on success, else one line
// naming the offending member ("level record: ropesData[2].Particles: expected
// an array, got object"); out is then left as it was.
std::string ParseLevelRecord(std::string_view text, LevelCreatorSaveData& out);

// Checks what the game relies on when it builds the level: a board size that
// makes a board, at least 25 points per rope, both rope ends on the board with
// a pin standing there, pins and columns on the board, key ropes that exist
// and a clamp for the padlock. Empty string when the record is playable.
std::string ValidateLevelRecord(const LevelCreatorSaveData& record);

// The record as JSON, members in declaration order.
std::string LevelRecordToJson(const LevelCreatorSaveData& record);

// Smallest number of points a rope must have: the game reads points 0 and 24.
constexpr int kMinVoraPoints = 25;

}  // namespace plexo
