/*
 * Both buttons close the popup, then either leave for home or resume play.
 */
#include "progression/GiveupPopup.h"

#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"

namespace plexo {

void GiveupPopup::GiveUp() {
    // The qualified call bypasses this class's override, which would set the state to Play.
    BasePopup::ClosePopup();
    LifeSystem::totalLives(LifeSystem::totalLives() - 1);
    GameLinks::OpenHome();
}

void GiveupPopup::ClosePopup() {
    BasePopup::ClosePopup();
    GameLinks::State(GameState::Play);
}

}  // namespace plexo
