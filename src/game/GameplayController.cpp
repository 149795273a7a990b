#include "game/GameplayController.h"

#include "game/GameManager.h"
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "game/NodeManager.h"
#include "game/VoraManager.h"
#include "progression/LifeSystem.h"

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
    if (gm && gm->nodeManager) gm->nodeManager->CreateBoard();
    if (gm && gm->voraManager) gm->voraManager->LoadDataVora();
}

void GameplayController::SetUIForLevelOne() {
    const bool show = LevelManager::currentLevel() > 1;
    for (engine::Node* o : {setting, replay, botUI, botText})
        if (o) o->SetActive(show);
}

}  // namespace plexo
