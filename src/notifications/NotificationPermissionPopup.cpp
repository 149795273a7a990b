/*
 * Passes the player's answer to the notification service and closes at once. Refresh compares the
 * service's open question with the popup's own state, so it acts only when they differ.
 */
#include "notifications/NotificationPermissionPopup.h"

#include "platform/sdk/Sdk.h"

namespace plexo {

void NotificationPermissionPopup::Allow() {
    sdk::Sdk::Notifications().AnswerPermission(true);
    ClosePopup();
}

void NotificationPermissionPopup::NotNow() {
    sdk::Sdk::Notifications().AnswerPermission(false);
    ClosePopup();
}

void NotificationPermissionPopup::Refresh() {
    const bool asking = sdk::Sdk::Notifications().QuestionOpen();
    if (asking && !IsOpen())
        OpenPopup();
    else if (!asking && IsOpen())
        ClosePopup();
}

}  // namespace plexo
