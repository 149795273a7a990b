// fuzz-deps: plexo_scene
// Level files are outside input: any text must give a record or one clear
// error line, and a record that passes the checks must build and run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/GameHooks.h"
#include "game/LevelManager.h"
#include "game/LevelRecordJson.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plexo;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelCreatorSaveData record;
    if (!ParseLevelRecord(text, record).empty()) return 0;
    if (!ValidateLevelRecord(record).empty()) return 0;
    // Keep building cheap enough for the fuzzer.
    if (record.ropesData.size() > 40 || record.pinsData.size() > 120 || record.columnsData.size() > 120) return 0;
    static std::unique_ptr<GameScene> scene;
    static LevelCreatorData level;
    if (!scene) {
        GameScene::ResetStatics();
        GameHooks::logError = [](const std::string&) {};
        DataManager::data.currentLevel = 3;
        scene = std::make_unique<GameScene>();
        scene->Start();
        scene->gameController.SetActive(true);
    }
    level.saveData = record;
    LevelManager::levelData = &level;
    scene->nodeManager.CreateBoard();
    scene->voraManager.LoadDataVora();
    for (int i = 0; i < 3; ++i) scene->Frame(1.0f / 60.0f);
    return 0;
}
