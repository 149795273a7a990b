/*
 * Maps a level number and difficulty to a resource path: level 600 at difficulty 2 lies between
 * the two thresholds and gives "Levels/Level 600_0".
 */
#include "game/LevelFileChoice.h"

#include "game/GlobalValues.h"

namespace plexo {

std::string LevelSuffix(std::int32_t d, std::int32_t n) {
    if (d <= 0) return "";
    if (d == 1) return n < GlobalValues::levelUnlockTimer ? "_0" : "";
    if (n < GlobalValues::levelUnlockTimerForMoves) return "_1";
    if (n < GlobalValues::levelUnlockTimer) return "_0";
    return "";
}

std::string LevelResourcePath(std::int32_t level, std::int32_t difficulty) {
    return "Levels/Level " + std::to_string(level) + LevelSuffix(difficulty, level);
}

}  // namespace plexo
