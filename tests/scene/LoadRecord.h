#pragma once
// Builds a level from a record held by the caller, as the level load does:
// the record becomes the current level data, then the board and the ropes are
// made on the scene. Shared by the scene tests and the benchmarks.
#include <memory>

#include "game/LevelCreatorSaveData.h"
#include "game/LevelManager.h"
#include "scene/GameScene.h"

namespace plexo::test {

inline void LoadRecord(GameScene& scene, const LevelCreatorSaveData& record) {
    auto data = std::make_shared<LevelCreatorData>();
    data->saveData = record;
    LevelManager::levelData = data;
    scene.gameController->node()->SetActive(true);
    scene.nodeManager->CreateBoard();
    scene.voraManager->LoadDataVora();
}

}  // namespace plexo::test
