/*
 * Passes each frame's game time on to the ad service's Update.
 */
#include "platform/sdk/AdSdkDriver.h"

#include "platform/engine/Time.h"
#include "platform/sdk/Sdk.h"

namespace plexo::sdk {

void AdSdkDriver::Update() { Sdk::Ads().Update(engine::Time::deltaTime()); }

}  // namespace plexo::sdk
