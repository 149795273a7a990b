// fuzz-deps: plexo_scene
// Level files are outside input: any text must give a record or one clear
// error line, and a record that passes the checks must build and run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/GameHooks.h"
#include "game/LevelManager.h"
#include "game/LevelRecordJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/DataManager.h"
#include "scene/GameScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plexo;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelCreatorSaveData record;
    if (!ParseLevelRecord(text, record).empty()) return 0;
    if (!ValidateLevelRecord(record).empty()) return 0;
    // Keep building cheap enough for the fuzzer.
    if (record.ropesData.size() > 40 || record.pinsData.size() > 120 || record.columnsData.size() > 120) return 0;
    // One scene for the whole run, kept to the end of the process (the
    // engine's own statics go first at exit).
    static GameScene* scene = nullptr;
    if (!scene) {
        engine::ResetRegistry::ResetAll();
        DataManager::data = DataModule::FirstRun();
        DataManager::data.currentLevel = 3;
        scene = new GameScene();
        engine::Engine::Tick(1.0 / 60.0);
        scene->gameController->node()->SetActive(true);
    }
    auto level = std::make_shared<LevelCreatorData>();
    level->saveData = record;
    LevelManager::levelData = level;
    scene->nodeManager->CreateBoard();
    scene->voraManager->LoadDataVora();
    for (int i = 0; i < 3; ++i) engine::Engine::Tick(1.0 / 60.0);
    return 0;
}
