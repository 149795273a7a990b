#pragma once
// Which level file to load for the player's level, and the loaded record.
#include <cstdint>
#include <memory>
#include <string>

#include "game/LevelCreatorSaveData.h"

namespace plexo {

enum class LevelState : std::int32_t { Normal = 0, Hard = 1, VeryHard = 2 };
enum class LevelMode : std::int32_t { Normal = 0 };

class LevelManager {
public:
    // The loaded level; an empty record until the first load (never null).
    static std::shared_ptr<LevelCreatorData> levelData;
    static inline std::int32_t revive_times = 0;
    static inline LevelState levelState = LevelState::Normal;
    // The resource path of the level last loaded (for tools and plexo-sim).
    static inline std::string levelFile;

    static std::int32_t currentLevel();
    static void currentLevel(std::int32_t v);

    static void LoadLevel();
    static std::int32_t CheckLevelSwap();
    static void SetTimeConfig();
    static void CheckLevelUnlockItem();

    static void Reset();
};

}  // namespace plexo
