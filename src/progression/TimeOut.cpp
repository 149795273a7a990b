#include "progression/TimeOut.h"

#include "progression/GameLinks.h"

namespace plexo {

void TimeOut::OpenPopup() {
    BasePopup::OpenPopup();
    GameLinks::State(GameState::TimeOut);
}

}  // namespace plexo
