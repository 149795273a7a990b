/*
 * Forwards the screens' questions and requests to the game's managers and to hooks wired in from
 * outside. Plain state is read from static members, while actions that need the live GameManager
 * do nothing when there is no instance. Hooks may be unset: ad requests then answer through a
 * fallback callback, and log calls are dropped.
 */
#include "progression/GameLinks.h"

#include <cstdlib>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "progression/PopupManager.h"
#include "game/LevelManager.h"
#include "game/VoraManager.h"

namespace plexo {

GameState GameLinks::State() { return GameManager::gameState(); }
void GameLinks::State(GameState s) { GameManager::gameState(s); }
const General_Config& GameLinks::Config() { return GameManager::generalConfig; }

LevelLimits GameLinks::Limits() {
    // With no level loaded the result is the default LevelLimits, so neither a time limit nor a
    // move limit applies.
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

bool GameLinks::LevelFileRefused() { return GameplayController::levelFileRefused; }

void GameLinks::OpenNextLevel() {
    // The level load is handed over as an action with Play as the next state, so the ChangeScene
    // popup decides when it runs.
    PopupManager::GetPopup(PopupType::ChangeScene)
        ->OpenWithAction([] { GameplayController::LoadLevelSequence(); }, GameState::Play);
}
void GameLinks::CollectVora() {
    if (auto* gm = GameManager::Instance(); gm && gm->voraManager) gm->voraManager->CollectVora();
}
TopUI* GameLinks::LevelBar() {
    auto* gm = GameManager::Instance();
    return gm ? gm->topUI : nullptr;
}

void GameLinks::ShowInterstitial(std::function<void()> onClose) {
    // Without a hook, onClose runs before this call returns, so a flow that continues from it
    // still goes on.
    if (showInterstitial)
        showInterstitial(std::move(onClose));
    else if (onClose)
        onClose();
}
void GameLinks::ShowRewardVideo(std::function<void()> onEarn, std::function<void()> onClose,
                                std::function<void()> onNoAds) {
    // Without a hook only onNoAds runs: nothing is earned and onClose is not called, so a caller
    // must also be able to resume from onNoAds.
    if (showRewardVideo)
        showRewardVideo(std::move(onEarn), std::move(onClose), std::move(onNoAds));
    else if (onNoAds)
        onNoAds();
}
void GameLinks::AnnounceBannerHeight(float pixels) {
    // Set before the event, so a handler that checks the flag already sees true.
    isConfigBannerHeight = true;
    onConfigBannerHeight.Invoke(pixels);
}

// The first test guards the call, since invoking an empty std::function throws.
bool GameLinks::HaveReadyRewardVideo() { return haveReadyRewardVideo && haveReadyRewardVideo(); }
void GameLinks::LogEvent(const std::string& name) {
    if (logEvent) logEvent(name);
}
void GameLinks::LogEventLevelEnd(int32_t level, const std::string& mode, bool isWin) {
    if (logEventLevelEnd) logEventLevelEnd(level, mode, isWin);
}

void GameLinks::TestLog(const std::string& line) {
    if (testLog) testLog(line);
}

std::string GameLinks::AssetPath(const std::string& resourcePath) {
    std::string root = assetRoot;
    if (root.empty()) {
        // A variable that is set but empty counts as unset. With only PLEXO_SOURCE_DIR=/src,
        // "Levels/Level 3" becomes "/src/assets/Levels/Level 3.json". The root found here is not
        // stored, so the environment is read again on the next call.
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
    testSwitch = nullptr;
    showInterstitial = nullptr;
    showRewardVideo = nullptr;
    haveReadyRewardVideo = nullptr;
    bannerHeight = nullptr;
    showBanner = nullptr;
    bannerShowing = nullptr;
    bannerRequests = 0;
    onConfigBannerHeight.Clear();
    isConfigBannerHeight = false;
    logEvent = nullptr;
    logEventLevelEnd = nullptr;
    assetRoot.clear();
}

}  // namespace plexo
