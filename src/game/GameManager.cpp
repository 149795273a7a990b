/*
 * Starts the board's managers, applies the remote configuration and moves the game between home
 * and a level. Start reads the configuration first and then replays a fetch outcome that came too
 * early; later outcomes go straight to OnRemoteFetchComplete. Scene moves run as actions handed to
 * the ChangeScene popup. State, pick and shuffle flags are static and outlive the object, so
 * ResetStatics must clear them between runs.
 */
#include "game/GameManager.h"

#include <utility>

#include "game/ColumnPool.h"
#include "game/GameplayController.h"
#include "game/NodeManager.h"
#include "game/PinManager.h"
#include "game/VoraManager.h"
#include "progression/DataManager.h"
#include "progression/HomeManager.h"
#include "progression/PopupManager.h"
#include "progression/TopUI.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"

namespace plexo {

// Ending a pick also restores the rope colours through the current instance; without one, only the
// flag changes.
void GameManager::isPick(bool v) {
    pick = v;
    if (v) return;
    if (auto* gm = Instance(); gm && gm->voraManager) gm->voraManager->ResetVoraColors();
}

void GameManager::Start() {
    targetFrameRate = 60;
    engine::Time::SetTargetFrameRate(60);
    if (pinManager) pinManager->Config();
    if (nodeManager) nodeManager->InitNodes();
    if (voraManager) voraManager->Config();
    if (readGeneralConfig) generalConfig = readGeneralConfig();
    DataManager::data.difficult_level = generalConfig.difficult_level;
    if (homeManager) homeManager->SetupDifficultLevel(DataManager::data.difficult_level);
    if (isprocessWifiFailed && generalConfig.force_wifi.on && forceWifi) forceWifi();
    // The first fetch nearly always ends while the loading screen is up, before
    // this object could hear it: its outcome counts as heard now, so fetched
    // values reach the record and an offline start arms the connectivity gate.
    if (fetchOutcomeBeforeStart) OnRemoteFetchComplete(*std::exchange(fetchOutcomeBeforeStart, std::nullopt));
    if (generalConfig.notification_config.on && initNotification) initNotification();
}

void GameManager::OnRemoteFetchComplete(bool isFetched) {
    if (isFetched) {
        if (readGeneralConfig) generalConfig = readGeneralConfig();
        DataManager::data.difficult_level = generalConfig.difficult_level;
        DataManager::data.loadingTime = generalConfig.loading_config.loading_time;
        // The setting is scaled by 60, so a life_config of 30 is stored as 1800.
        DataManager::data.lifeTime = generalConfig.life_config * 60;
        if (generalConfig.force_wifi.on && forceWifi) forceWifi();
    } else {
        // Set before the gate is called and whether or not it is switched on, so the failure stays
        // on record.
        isprocessWifiFailed = true;
        if (generalConfig.force_wifi.on && forceWifi) forceWifi();
    }
}

void GameManager::OnApplicationPause(bool paused) {
    // An unset lock hook counts as unlocked.
    if (!paused || (lockAppOpenAds && lockAppOpenAds())) return;
    if (scheduleRefillNotification) scheduleRefillNotification();
}

void GameManager::OnApplicationFocus(bool focus) {
    if (!focus || (lockAppOpenAds && lockAppOpenAds())) return;
    if (generalConfig.notification_config.heart_notification.on && cancelRefillNoti) cancelRefillNoti();
}

void GameManager::OpenGameplay() {
    // The popup pointers are used unchecked, so ChangeScene and MainMenu must exist by now, while
    // the controller and home manager may be unset.
    PopupManager::GetPopup(PopupType::ChangeScene)->OpenWithAction(
        [this] {
            PopupManager::GetPopup(PopupType::MainMenu)->ClosePopup();
            if (gameController) gameController->OpenGameplay();
            if (homeManager) homeManager->CloseHomeScene();
        },
        GameState::Play);
}

void GameManager::OpenHome() {
    PopupManager::GetPopup(PopupType::ChangeScene)->OpenWithAction(
        [this] {
            // The state becomes Home inside the action, before the menu opens and the level
            // closes, so those calls already see it.
            gameState(GameState::Home);
            PopupManager::GetPopup(PopupType::MainMenu)->OpenPopup();
            if (gameController) gameController->CloseGameplay();
            if (homeManager) {
                homeManager->OpenHomeScene();
                homeManager->SetupDifficultLevel(generalConfig.difficult_level);
            }
        },
        GameState::Home);
}

void GameManager::Replay() {
    gameState(GameState::Play);
    if (topUI) topUI->ConfigLevel();
    if (nodeManager) nodeManager->ResetNodes();
    // Comes before the ropes replay, so they are rebuilt with isShuffle false and the board's
    // nodes unturned.
    ResetShuffle();
    if (voraManager) voraManager->Replay();
}

// Leaves isShuffle alone. The column pool reads that flag to choose its final angle, 180 degrees
// when set and 0 otherwise, so it must already hold the wanted side when the pool's routine runs.
void GameManager::Shuffle() {
    if (voraManager) voraManager->Shuffle();
    if (pinManager) pinManager->Shuffle();
    if (nodeManager) nodeManager->Shuffle();
    if (columnPool) columnPool->Shuffle();
}

void GameManager::ResetShuffle() {
    if (auto* gm = Instance()) {
        if (gm->nodeManager) gm->nodeManager->node()->localRotation = {};
        if (gm->pinManager) gm->pinManager->ResetPin();
        if (gm->columnPool) gm->columnPool->ResetShuffle();
    }
    // Cleared even when no instance exists, so the next board never starts out as turned.
    isShuffle = false;
}

// Clears only the static values and the singleton; members such as isprocessWifiFailed belong to
// the object and go with it.
void GameManager::ResetStatics() {
    state = GameState::Home;
    pick = false;
    collectingVora = false;
    isShuffle = false;
    generalConfig = General_Config{};
    targetFrameRate = 0;
    ResetSingleton();
}

namespace {
engine::ResetRegistry::Registration resetGameManager("GameManager", [] { GameManager::ResetStatics(); });
}  // namespace

}  // namespace plexo
