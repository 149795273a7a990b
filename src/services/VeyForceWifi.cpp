/*
 * Polls reachability from a routine and mirrors the result into noInternet and the popup; a second
 * ForceWifi call does nothing while that routine runs.
 */
#include "services/VeyForceWifi.h"

#include "platform/net/Reachability.h"

namespace plexo {

void VeyForceWifi::ForceWifi() {
    if (!EnableVEY() || IsChecking()) return;
    check_ = StartRoutine(CheckLoop());
}

engine::Routine VeyForceWifi::CheckLoop() {
    co_await engine::Wait(0.5f);
    for (;;) {
        CheckInternetConnection();
        co_await engine::Wait(1.0f);
    }
}

void VeyForceWifi::CheckInternetConnection() {
    // An unset hook counts as gate off, which clears noInternet and hides the popup even when
    // offline.
    bool gateOn = ForceWifiOn && ForceWifiOn();
    if (gateOn && !net::Reachability::IsInternetReachable()) {
        noInternet = true;
        if (popupNoInternetConnection) popupNoInternetConnection->SetActive(true);
        return;
    }
    noInternet = false;
    if (popupNoInternetConnection) popupNoInternetConnection->SetActive(false);
}

}  // namespace plexo
