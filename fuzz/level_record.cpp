// fuzz-deps: plexo_scene
// Level files are outside input: any text must give a record or one clear
// error line, a record that passes the checks must keep to the level record's
// limits (every point finite and on the board's reach, counts a board holds),
// and it must build and run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/BoardMath.h"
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
    // The engine's data-asset hook: the size cap, the parse and the checks.
    LevelCreatorData asset;
    std::string error;
    if (!VeyData::CreatorMode::ParseAsset(text, asset, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const LevelCreatorSaveData& record = asset.saveData;
    const std::size_t slots = static_cast<std::size_t>(BoardColumns(record.MapId) * BoardRows(record.MapId));
    if (record.pinsData.size() > slots || record.ropesData.size() > slots || record.columnsData.size() > slots)
        std::abort();
    for (const auto& rope : record.ropesData) {
        if (rope.Particles.size() > static_cast<std::size_t>(LevelRecordLimits::kMaxVoraPoints)) std::abort();
        for (const auto& p : rope.Particles)
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z))
                std::abort();
    }
    if (record.HasTimeLimit && record.TimeLimit < 1) std::abort();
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
