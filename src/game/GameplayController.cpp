#include "game/GameplayController.h"

#include "game/GameManager.h"
#include "game/GlobalValues.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "game/NodeManager.h"
#include "game/VoraManager.h"
#include "progression/LifeSystem.h"
#include "platform/engine/ResetRegistry.h"

namespace plexo {

void GameplayController::OpenGameplay() {
    node()->SetActive(true);
    const auto& cfg = GameManager::generalConfig;
    if (cfg.back_home.on &&
        (cfg.difficult_level > 0 || LevelManager::currentLevel() >= GlobalValues::levelUnlockTimer))
        LifeSystem::AddSavedLives(-1);
    LoadLevelSequence();
}

void GameplayController::LoadLevelSequence() {
    auto* gm = GameManager::Instance();
    LevelManager::LoadLevel();
    levelFileRefused = !LevelAssets::LastError().empty();
    if (gm && gm->nodeManager) gm->nodeManager->CreateBoard();
    if (gm && gm->voraManager) gm->voraManager->LoadDataVora();
}

void GameplayController::SetUIForLevelOne() {
    const bool show = LevelManager::currentLevel() > 1;
    for (engine::Node* o : {setting, replay, botUI, botText})
        if (o) o->SetActive(show);
    // The tutorial hides the level bar, but an empty board left by a refused
    // file has no move to teach and no rope to win: Settings is the way home.
    if (levelFileRefused && setting) setting->SetActive(true);
}

namespace {
const engine::ResetRegistry::Registration resetGameplayController("GameplayController",
                                                                  [] { GameplayController::levelFileRefused = false; });
}  // namespace

}  // namespace plexo
