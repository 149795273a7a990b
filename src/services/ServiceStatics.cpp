#include "services/ServiceStatics.h"

#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceTimer.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {

void ResetServiceStatics() {
    VeyGame::ResetStatics();
    VeyRemoteConfig::ResetStatics();
    VeyForceWifi::ResetStatics();
    ExecuteInUpdate::Clear();
    ServiceTimer::Clear();
    LogManager::isTestMode = false;
    LogManager::ClearLines();
}

}  // namespace plexo
