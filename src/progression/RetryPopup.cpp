/*
 * Asks whether to replay a level and settles the life it costs. The game state tells two cases
 * apart: in Idle opening costs nothing and OkButton takes the life; in other states OpenPopup
 * takes one at once. Close resumes play in the first case and goes home in the second.
 */
#include "progression/RetryPopup.h"

#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/TopUI.h"

namespace plexo {

void RetryPopup::OpenPopup() {
    const bool fromReplay = GameLinks::State() == GameState::Idle;
    if (!fromReplay) LifeSystem::totalLives(LifeSystem::totalLives() - 1);
    PopupStateChange::OpenPopup();
    heartText = std::to_string(LifeSystem::totalLives());
    // After a failed level 2 lives become 1, which offers giving up; 3 become 2, which offers a
    // retry.
    const bool canRetry = LifeSystem::totalLives() > 1;
    if (canRetry) {
        topDes = fromReplay ? "Do you want to retry?" : "Failed";
        retryButtonImg = "retrySprite";
    } else {
        topDes = "You run out of hearts";
        retryButtonImg = "giveupSprite";
    }
    heartTextShown = botDesShown = retryTextShown = canRetry;
    giveupTextShown = !canRetry;
}

void RetryPopup::OkButton() {
    ClosePopup();
    if (LifeSystem::totalLives() < 2) {
        LifeSystem::totalLives(LifeSystem::totalLives() - 1);
        GameLinks::OpenHome();
        return;
    }
    if (GameLinks::Config().back_home.on) {
        LifeSystem::totalLives(LifeSystem::totalLives() - 1);
        // Must follow the setter, which writes both counts: from 3 lives the in-memory count
        // becomes 2 and the saved one 1.
        LifeSystem::AddSavedLives(-1);
    } else if (GameLinks::State() == GameState::Idle) {
        LifeSystem::totalLives(LifeSystem::totalLives() - 1);
    }
    GameLinks::Replay();
}

void RetryPopup::Close() {
    ClosePopup();
    if (GameLinks::State() != GameState::Idle) {
        GameLinks::OpenHome();
        return;
    }
    GameLinks::State(GameState::Play);
    if (TopUI* bar = GameLinks::LevelBar()) bar->ResumeCountTime();
    GameLinks::CheckWin();
}

}  // namespace plexo
