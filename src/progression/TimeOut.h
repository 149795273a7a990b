#pragma once
// Opened by the level bar when the level's time or moves run out: a continue
// for coins at a price that rises with every continue of the attempt.
#include <string>

#include "progression/PopupStateChange.h"

namespace plexo {

class TimeOut : public PopupStateChange {
public:
    // first + revive_times * addition.
    static int32_t ContinuePrice(int32_t first, int32_t addition, int32_t reviveTimes);
    static int32_t CurrentPrice();

    void OpenPopup() override;
    // Buttons.
    void Continue();
    void Close();

    std::string coinText;
    std::string priceText;
    std::string description = "Get <color=#008EE0>10</color> seconds to keep playing!";
    std::string bonusText = "+10";
    std::string title = "timeOutSprite";
    std::string icon = "iconTimeOut";
};

}  // namespace plexo
