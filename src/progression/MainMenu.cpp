/*
 * Keeps the bottom layout and the add-lives button in step with two events, banner height and life
 * count. Start subscribes and applies the values already known; the events carry later changes.
 * The handlers capture this, so the destructor must remove them.
 */
#include "progression/MainMenu.h"

#include "platform/engine/Input.h"
#include "platform/ui/Canvas.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/NoHeartLeft.h"
#include "progression/PopupManager.h"

namespace plexo {

MainMenu::~MainMenu() {
    if (lifeSub_) LifeSystem::onLifeChange.Remove(lifeSub_);
    if (bannerSub_) GameLinks::onConfigBannerHeight.Remove(bannerSub_);
}

void MainMenu::Start() {
    // OpenPopup calls Start too, so the flag prevents a second pair of subscriptions.
    if (started_) return;
    started_ = true;
    bannerSub_ = GameLinks::onConfigBannerHeight.Add([this](float h) { ConfigBannerHeight(h); });
    // A banner made before the menu started keeps its room from the start.
    if (GameLinks::isConfigBannerHeight) ConfigBannerHeight(GameLinks::BannerHeight());
    lifeSub_ = LifeSystem::onLifeChange.Add([this](int32_t v) { OnLifeChange(v); });
    OnLifeChange(DataManager::data.lives);
}

float MainMenu::CanvasScale(engine::Vec2 referenceResolution, float match, int screenWidth, int screenHeight) {
    if (match == 0.0f && screenWidth > 0) return referenceResolution.x / static_cast<float>(screenWidth);
    if (match == 1.0f && screenHeight > 0) return referenceResolution.y / static_cast<float>(screenHeight);
    return 0.0f;
}

void MainMenu::ConfigBannerHeight(float bannerHeight) {
    const ui::Canvas* scaler = canvasScaler.Get();
    const float scale = scaler ? CanvasScale(scaler->referenceResolution, scaler->matchWidthOrHeight,
                                             engine::Screen::width(), engine::Screen::height())
                               : 0.0f;
    // On a 540 px wide screen with a 1080 wide reference and match 0 the scale is 2, so a 100 px
    // banner gives 202.5. With scale 0 the height is still 2.5.
    const float h = bannerHeight * scale + 2.5f;
    bannerRectHeight = h;
    bannerRectY = h / 2.0f;
    botHomeY = h;
}

void MainMenu::OpenPopup() {
    Start();
    BasePopup::OpenPopup();
    botHomeShown = true;
}

void MainMenu::ClosePopup() { BasePopup::ClosePopup(); }

void MainMenu::AddHeartButton() {
    // Set before opening, because OpenPopup reads isRefill to choose its variant.
    NoHeartLeft::isRefill = LifeSystem::totalLives() > 0;
    PopupManager::GetPopup(PopupType::NoHeartLeft)->OpenPopup();
}

// Uses the passed value because totalLives() still returns the old count during the event.
void MainMenu::OnLifeChange(int32_t value) { addLivesButtonShown = value < LifeSystem::maxLives; }

}  // namespace plexo
