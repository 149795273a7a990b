/*
 * Turns the player's level number into a loaded record, shared through the static levelData.
 * LoadLevel swaps and caps the number, builds the path, loads the file and applies the configured
 * time limit before the top UI is refreshed. The registered reset restores this state together
 * with the tuning values and the random seed.
 */
#include "game/LevelManager.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/GlobalValues.h"
#include "game/LevelAssets.h"
#include "game/LevelFileChoice.h"
#include "game/VoraManager.h"
#include "progression/DataManager.h"
#include "progression/ItemManager.h"
#include "progression/TopUI.h"
#include "platform/engine/ResetRegistry.h"

namespace plexo {

std::shared_ptr<LevelCreatorData> LevelManager::levelData = std::make_shared<LevelCreatorData>();

std::int32_t LevelManager::currentLevel() { return DataManager::data.currentLevel; }
void LevelManager::currentLevel(std::int32_t v) { DataManager::data.currentLevel = v; }

void LevelManager::LoadLevel() {
    const std::int32_t d = GameManager::generalConfig.difficult_level;
    GameManager::ResetShuffle();
    if (ItemManager::onSetupLevelDifficult.HasListeners()) ItemManager::onSetupLevelDifficult.Invoke(d);
    // The cap comes after the swap, so a swap that leads above 950 loads level 950.
    std::int32_t n = std::min(CheckLevelSwap(), GlobalValues::maxLevel);
    revive_times = 0;
    levelFile = LevelResourcePath(n, d);
    // A missing or broken file leaves an empty board (the error is logged);
    // the player can still go home.
    auto data = LevelAssets::Load(levelFile);
    levelData = data ? data : std::make_shared<LevelCreatorData>();
    // Has to follow the assignment of levelData, because it writes into that record.
    SetTimeConfig();
    if (auto* gm = GameManager::Instance(); gm && gm->topUI) gm->topUI->ConfigLevel();
    VoraManager::isStart = false;
}

std::int32_t LevelManager::CheckLevelSwap() {
    const std::int32_t c = currentLevel();
    const std::int32_t d = GameManager::generalConfig.difficult_level;
    // An entry works both ways at its own difficulty: with level 10 and position 20, level 10
    // loads 20 and level 20 loads 10. The first match wins.
    for (const auto& e : GameManager::generalConfig.swap_config) {
        if (c == e.level && e.difficulty_level == d) return e.position;
        if (c == e.position && e.difficulty_level == d) return e.level;
    }
    return c;
}

void LevelManager::SetTimeConfig() {
    const std::int32_t c = currentLevel();
    // Looks up the player's own level number, not the swapped one.
    for (const auto& e : GameManager::generalConfig.time_config) {
        if (e.level == c) {
            levelData->saveData.TimeLimit = e.time;
            return;
        }
    }
}

void LevelManager::CheckLevelUnlockItem() { ItemManager::CheckLevelUnlockItem(); }

void LevelManager::Reset() {
    levelData = std::make_shared<LevelCreatorData>();
    revive_times = 0;
    levelState = LevelState::Normal;
    levelFile.clear();
}

namespace {
engine::ResetRegistry::Registration resetLevelManager("LevelManager", [] {
    LevelManager::Reset();
    VoraManager::isStart = false;
    GlobalValues::Reset();
    GameRandom::Reset();
});
}  // namespace

}  // namespace plexo
