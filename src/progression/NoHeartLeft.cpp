/*
 * Gives one life for coins or a rewarded ad, as a no-lives or a top-up popup according to
 * isRefill, which must be set before OpenPopup. Both ways go through the LifeSystem setter, whose
 * event comes back to CheckLifeAvailable to update the text and close the no-lives variant. The
 * top-up variant also polls for a ready ad.
 */
#include "progression/NoHeartLeft.h"

#include "game/GlobalValues.h"
#include "progression/CoinManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"

namespace plexo {

NoHeartLeft::~NoHeartLeft() {
    if (lifeSub_) LifeSystem::onLifeChange.Remove(lifeSub_);
}

void NoHeartLeft::Start() {
    if (!lifeSub_) lifeSub_ = LifeSystem::onLifeChange.Add([this](int32_t v) { CheckLifeAvailable(v); });
}

void NoHeartLeft::OpenPopup() {
    // Opened before its first frame: the subscription must already be in place.
    Start();
    Show();
    noHeartLeftShown = !isRefill;
    refillHeartShown = isRefill;
    heartText = std::to_string(LifeSystem::totalLives());
    if (isRefill) {
        RefreshAdButton();
        if (!refillInteractable) StartRoutine(WaitRewardReady());
    }
}

void NoHeartLeft::RefreshAdButton() {
    refillInteractable = GameLinks::HaveReadyRewardVideo();
    refillShadowShown = refillLoadingShown = !refillInteractable;
}

engine::Routine NoHeartLeft::WaitRewardReady() {
    while (IsOpen() && !refillInteractable) {
        co_await engine::Wait(1.0f);
        // The popup may have been closed during the wait.
        if (!IsOpen()) co_return;
        RefreshAdButton();
    }
}

void NoHeartLeft::CheckLifeAvailable(int32_t lives) {
    heartText = std::to_string(lives);
    if (!isRefill && lives > 0 && IsOpen()) ClosePopup();
}

void NoHeartLeft::RefillWithCoin() {
    if (CoinManager::totalCoin() < GlobalValues::refillPrice) return;
    CoinManager::Add(-GlobalValues::refillPrice);
    LifeSystem::totalLives(LifeSystem::totalLives() + 1);
    // In the no-lives variant the setter's event may already have closed the popup.
    if (IsOpen()) ClosePopup();
}

void NoHeartLeft::RefillWithAds() {
    // Blocks a second request until one of the three callbacks clears the flag.
    if (showingAds) return;
    showingAds = true;
    GameLinks::ShowRewardVideo([this] { OnErnRewardVideo(); }, [this] { showingAds = false; },
                               [this] { OnNoAds(); });
}

void NoHeartLeft::OnErnRewardVideo() {
    showingAds = false;
    LifeSystem::totalLives(LifeSystem::totalLives() + 1);
    // Going from 4 to 5 closes the popup; from 3 to 4 the top-up variant stays open and checks for
    // another ad.
    if (LifeSystem::totalLives() >= LifeSystem::maxLives) {
        if (IsOpen()) ClosePopup();
    } else if (isRefill) {
        RefreshAdButton();
        if (!refillInteractable) StartRoutine(WaitRewardReady());
    }
}

void NoHeartLeft::OnNoAds() { showingAds = false; }

}  // namespace plexo
