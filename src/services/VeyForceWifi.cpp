#include "services/VeyForceWifi.h"

#include "platform/net/Reachability.h"

namespace plexo {

VeyForceWifi::~VeyForceWifi() {
    if (timer_) ServiceTimer::Cancel(timer_);
}

void VeyForceWifi::ForceWifi() {
    if (!EnableVEY() || IsChecking()) return;
    timer_ = ServiceTimer::Every(0.5, 1.0, [this] { CheckInternetConnection(); }, /*realTime=*/false);
}

void VeyForceWifi::CheckInternetConnection() {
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
