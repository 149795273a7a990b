#pragma once
// Opened by the level bar when the level's time or moves run out.
#include "progression/BasePopup.h"

namespace plexo {

class TimeOut : public BasePopup {
public:
    void OpenPopup() override;
};

}  // namespace plexo
