#pragma once
// Leaving a started level from the settings popup costs a life.
#include "progression/PopupStateChange.h"

namespace plexo {

class GiveupPopup : public PopupStateChange {
public:
    // Buttons.
    void GiveUp();
    void ClosePopup() override;  // cancel: back to play
};

}  // namespace plexo
