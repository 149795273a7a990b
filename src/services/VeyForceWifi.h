#pragma once
// The connectivity gate: when the configuration asks for it, play stops while
// the device is offline. Checked once a second; the rope manager reads
// noInternet and ignores input while it is set.
#include <functional>

#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "services/BaseVEYUnit.h"

namespace plexo {

class VeyForceWifi : public BaseVEYUnit {
public:
    engine::Node* popupNoInternetConnection = nullptr;  // scene
    static inline bool noInternet = false;

    // General_Config.force_wifi.on of the game manager's record, read at every
    // check (wired by the scene).
    static inline std::function<bool()> ForceWifiOn;

    void Init(bool test) override { isTest = test; }
    // Starts the repeating check (0.5 s, then every second) when switched on.
    void ForceWifi();
    void CheckInternetConnection();
    bool IsChecking() const { return static_cast<bool>(check_); }

    static void ResetStatics() { noInternet = false; }

private:
    engine::Routine CheckLoop();
    engine::RoutineHandle check_;
};

}  // namespace plexo
