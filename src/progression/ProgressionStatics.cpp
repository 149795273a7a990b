#include "progression/ProgressionStatics.h"

#include "platform/engine/ResetRegistry.h"
#include "platform/ui/Application.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemBase.h"
#include "progression/ItemManager.h"
#include "progression/LifeSystem.h"
#include "progression/LoadingScene.h"
#include "progression/NoHeartLeft.h"
#include "progression/PopupManager.h"
#include "progression/PurchaseItemPopup.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"
#include "progression/UnlockItemPopup.h"

namespace plexo {

void ResetProgressionStatics() {
    PopupManager::Reset();
    DataManager::Reset();
    CoinManager::Reset();
    LifeSystem::Reset();
    SoundManager::Reset();
    TopUI::Reset();
    ItemManager::Reset();
    ItemBase::Reset();
    PurchaseItemPopup::Reset();
    UnlockItemPopup::Reset();
    GameLinks::Reset();
    NoHeartLeft::Reset();
    LoadingScene::Reset();
    ui::Application::Reset();
}

// Also registered from DataManager.cpp under the same name (one entry either
// way): a program that never calls into DataManager.cpp, such as a test of
// the screens alone, would otherwise leave the screens' statics out of the
// process-wide reset.
namespace {
const engine::ResetRegistry::Registration kReset{"progression", [] { ResetProgressionStatics(); }};
}  // namespace

}  // namespace plexo
