#include "progression/MainMenu.h"

#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "progression/NoHeartLeft.h"
#include "progression/PopupManager.h"

namespace plexo {

MainMenu::~MainMenu() {
    if (lifeSub_) LifeSystem::onLifeChange.Remove(lifeSub_);
}

void MainMenu::Start() {
    if (lifeSub_) return;
    lifeSub_ = LifeSystem::onLifeChange.Add([this](int32_t v) { OnLifeChange(v); });
    OnLifeChange(DataManager::data.lives);
}

void MainMenu::OpenPopup() {
    Start();
    BasePopup::OpenPopup();
    botHomeShown = true;
}

void MainMenu::ClosePopup() { BasePopup::ClosePopup(); }

void MainMenu::AddHeartButton() {
    NoHeartLeft::isRefill = LifeSystem::totalLives() > 0;
    PopupManager::GetPopup(PopupType::NoHeartLeft)->OpenPopup();
}

void MainMenu::OnLifeChange(int32_t value) { addLivesButtonShown = value < LifeSystem::maxLives; }

}  // namespace plexo
