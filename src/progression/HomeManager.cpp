/*
 * Keeps the coin text in step with the wallet and routes the buttons to the game or to a popup.
 * Start subscribes once, and the destructor must end that subscription because its callback
 * captures this object's raw pointer.
 */
#include "progression/HomeManager.h"

#include "game/GlobalValues.h"
#include "progression/CoinManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/NoHeartLeft.h"
#include "progression/PopupManager.h"

namespace plexo {

HomeManager::~HomeManager() {
    if (coinSub_) CoinManager::onCoinChange.Remove(coinSub_);
}

void HomeManager::Start() {
    // The scene starts the home screen before its first frame; the engine's
    // own start later finds it done.
    if (coinSub_) return;
    coinSub_ = CoinManager::onCoinChange.Add([this](int v) { OnCoinChange(v); });
    // The event reports only later changes, so the present balance is put in by hand.
    OnCoinChange(CoinManager::totalCoin());
    GameLinks::ShowBanner();
}

void HomeManager::OpenHomeScene() {
    if (node()) node()->SetActive(true);
}

void HomeManager::CloseHomeScene() {
    if (node()) node()->SetActive(false);
}

bool HomeManager::IsShown() const { return node() && node()->activeInHierarchy(); }

void HomeManager::SetupDifficultLevel(int level) {
    heartZoneShown = level > 0 || GameLinks::CurrentLevel() >= GlobalValues::levelUnlockTimer;
}

void HomeManager::PlayButton() {
    if (LifeSystem::totalLives() > 0) {
        GameLinks::OpenGameplay();
    } else {
        // Assigned before OpenPopup, so the flag is already false while the popup opens.
        NoHeartLeft::isRefill = false;
        PopupManager::GetPopup(PopupType::NoHeartLeft)->OpenPopup();
    }
}

void HomeManager::Setting() {
    GameLinks::State(GameState::Home);
    PopupManager::GetPopup(PopupType::Settings)->OpenPopup();
}

void HomeManager::OnCoinChange(int value) { coinText = std::to_string(value); }

}  // namespace plexo
