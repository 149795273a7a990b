#include "progression/GameLinks.h"

#include <cstdlib>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/VoraManager.h"

namespace plexo {

GameState GameLinks::State() { return GameManager::gameState(); }
void GameLinks::State(GameState s) { GameManager::gameState(s); }
const General_Config& GameLinks::Config() { return GameManager::generalConfig; }

LevelLimits GameLinks::Limits() {
    if (!LevelManager::levelData) return {};
    const auto& d = LevelManager::levelData->saveData;
    return {d.HasTimeLimit, d.TimeLimit, d.HasMoveCount, d.MoveCount};
}

int32_t GameLinks::CurrentLevel() { return LevelManager::currentLevel(); }
int32_t GameLinks::LevelState() { return static_cast<int32_t>(LevelManager::levelState); }
bool GameLinks::CollectingVora() { return GameManager::collectingVora; }
bool GameLinks::LevelStarted() { return VoraManager::isStart; }
void GameLinks::LevelStarted(bool v) { VoraManager::isStart = v; }

void GameLinks::TimeOut() {
    if (auto* gm = GameManager::Instance(); gm && gm->voraManager) gm->voraManager->TimeOut();
}
void GameLinks::Replay() {
    if (auto* gm = GameManager::Instance()) gm->Replay();
}
void GameLinks::Shuffle() {
    if (auto* gm = GameManager::Instance()) gm->Shuffle();
}
void GameLinks::CheckWin() {
    if (auto* gm = GameManager::Instance(); gm && gm->voraManager) gm->voraManager->CheckWin();
}
void GameLinks::OpenGameplay() {
    if (auto* gm = GameManager::Instance()) gm->OpenGameplay();
}
void GameLinks::OpenHome() {
    if (auto* gm = GameManager::Instance()) gm->OpenHome();
}

void GameLinks::TestLog(const std::string& line) {
    if (testLog) testLog(line);
}

std::string GameLinks::AssetPath(const std::string& resourcePath) {
    std::string root = assetRoot;
    if (root.empty()) {
        if (const char* dir = std::getenv("PLEXO_ASSET_DIR"); dir && *dir)
            root = dir;
        else if (const char* src = std::getenv("PLEXO_SOURCE_DIR"); src && *src)
            root = std::string(src) + "/assets";
        else
            root = "assets";
    }
    return root + "/" + resourcePath + ".json";
}

void GameLinks::Reset() {
    testLog = nullptr;
    assetRoot.clear();
}

}  // namespace plexo
