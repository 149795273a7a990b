/*
 * Resets the host first, which makes dependency answers still on their way stale, then its units'
 * statics and the logger's test flag.
 */
#include "services/ServiceStatics.h"

#include "services/LogManager.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {

void ResetServiceStatics() {
    VeyGame::ResetStatics();
    VeyRemoteConfig::ResetStatics();
    VeyForceWifi::ResetStatics();
    LogManager::isTestMode = false;
}

}  // namespace plexo
