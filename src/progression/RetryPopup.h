#pragma once
// Retry the level after a failure (a life already taken), or confirm a replay
// from the level bar; with the last heart gone it only leads home.
#include <string>

#include "progression/PopupStateChange.h"

namespace plexo {

class RetryPopup : public PopupStateChange {
public:
    void OpenPopup() override;
    // Buttons.
    void OkButton();
    void Close();

    std::string topDes;
    std::string retryButtonImg = "retrySprite";
    bool retryTextShown = true;
    bool giveupTextShown = false;
    bool botDesShown = true;
    bool heartTextShown = true;
    std::string heartText;
};

}  // namespace plexo
