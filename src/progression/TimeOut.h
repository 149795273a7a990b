#pragma once
// Opened when the level's time or moves run out.
#include "progression/BasePopup.h"

namespace plexo {

class TimeOut : public BasePopup {
public:
    void OpenPopup() override;  // state TimeOut
};

}  // namespace plexo
