#pragma once
// The ad SDK's frame update: a behaviour on the service host that hands each
// frame's game time to the SDK in use (its main-thread queue, delayed loads,
// the ad on screen).
#include "platform/engine/Behaviour.h"

namespace plexo::sdk {

class AdSdkDriver : public engine::Behaviour {
public:
    void Update() override;
};

}  // namespace plexo::sdk
