#include "scene/GameBoot.h"

#include <memory>

#include "ads/VeyAds.h"
#include "analytics/VeyAnalytics.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "services/RemoteConfigName.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Input.h"
#include "platform/engine/ResetRegistry.h"
#include "scene/GameScene.h"
#include "progression/BasePopup.h"
#include "progression/PopupManager.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {
namespace {

// Until the screens' own win popup lands: the least of it the gameplay needs,
// the state Win when it opens (which also ends a running level countdown
// without a time-out).
class LeastWinPopup : public BasePopup {
public:
    void OpenPopup() override {
        GameManager::gameState(GameState::Win);
        BasePopup::OpenPopup();
    }
};

struct Booted {
    std::unique_ptr<GameScene> game;
    std::unique_ptr<ProgressionScene> screens;
};
Booted& B() {
    static Booted b;
    return b;
}

// The gameplay's calls into the service units, found as every part finds them.
void WireServices(GameManager* gm) {
    GameHooks::noInternet = [] { return VeyForceWifi::noInternet; };
    GameHooks::logEventLevelStart = [](std::int32_t level, const std::string& mode) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEventLevelStart(level, mode);
    };
    GameHooks::logEvent = [](const std::string& name) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEvent(name, nullptr);
    };
    gm->readGeneralConfig = [] {
        auto* rc = VeyGame::Get<VeyRemoteConfig>();
        return rc ? rc->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config) : GameManager::generalConfig;
    };
    gm->forceWifi = [] {
        if (auto* w = VeyGame::Get<VeyForceWifi>()) w->ForceWifi();
    };
    gm->lockAppOpenAds = [] {
        auto* ads = VeyGame::Get<VeyAds>();
        return ads && ads->LockAppOpenAds;
    };
    VeyRemoteConfig::OnFetchComplete.Subscribe(gm, [gm](bool fetched) { gm->OnRemoteFetchComplete(fetched); });
}

void BootGame(const engine::BootOptions& options) {
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    if (options.seed) GameRandom::Seed(static_cast<std::uint32_t>(options.seed));
    Booted& b = B();
    b.game = std::make_unique<GameScene>();
    ProgressionSceneDef def;
    def.scissorsCut = b.game->scissorsCut;
    b.screens = std::make_unique<ProgressionScene>(def);
    b.game->gameManager->topUI = b.screens->topUI;
    b.game->gameManager->homeManager = b.screens->homeManager;
    WireServices(b.game->gameManager);
    b.screens->Start();
    if (!PopupManager::popupDicts.count(PopupType::Win)) {
        engine::Node* n = engine::Node::Create("WinPopup", b.game->root);
        PopupManager::Register(n->AddBehaviour<LeastWinPopup>(), PopupType::Win);
    }
}

// The scenes go before the engine tears its world down, so their owners
// still see intact behaviours.
const engine::ResetRegistry::Registration resetBoot(
    "game scene (boot)",
    [] {
        B().screens.reset();
        B().game.reset();
    },
    engine::ResetRegistry::kWorld - 10);

const engine::BootHooks::Registration boot("game scene", BootGame, 0);

}  // namespace

GameScene* GameBoot::game() { return B().game.get(); }
ProgressionScene* GameBoot::screens() { return B().screens.get(); }

}  // namespace plexo
