#pragma once
// The question the game asks before it sends its first notification: allow,
// or not now. It shows itself while the notification service waits for the
// player's answer and closes once there is one (also when a script answers).
#include "progression/BasePopup.h"

namespace plexo {

class NotificationPermissionPopup : public BasePopup {
public:
    // Buttons.
    void Allow();
    void NotNow();
    // Open exactly while the question is open; called every frame by the screens.
    void Refresh();
};

}  // namespace plexo
