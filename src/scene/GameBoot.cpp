#include "scene/GameBoot.h"

#include <memory>

#include "analytics/VeyAnalytics.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Input.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Settings.h"
#include "scene/GameScene.h"
#include "scene/ServiceHostBuilder.h"
#include "progression/BasePopup.h"
#include "progression/DataManager.h"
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

// The gameplay's calls into the service units, found as every part finds
// them: the general record, fetch outcomes, connectivity gate and app-open
// lock through the host's builder; analytics and the no-internet switch here.
void WireServices(GameManager* gm) {
    ConnectGameManagerToServices(*gm, gm);
    GameHooks::noInternet = [] { return VeyForceWifi::noInternet; };
    GameHooks::logEventLevelStart = [](std::int32_t level, const std::string& mode) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEventLevelStart(level, mode);
    };
    GameHooks::logEvent = [](const std::string& name) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEvent(name);
    };
}

void BootGame(const engine::BootOptions& options) {
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    if (options.seed) GameRandom::Seed(static_cast<std::uint32_t>(options.seed));
    // The service host first, as in the first scene: it wakes, loads the
    // player record and starts the dependency check before the game starts.
    if (!VeyGame::instance && !engine::FindFirstActive<VeyGame>()) {
        storage::Settings::SetDefaultDataDir(options.dataDir);
        ServiceHostDef host;
        host.dataDir = options.dataDir;
        BuildServiceHost(*engine::SceneManager::GetActiveScene(), host);
    }
    // The loading screen's first-run rule (level 1 for a new player), until
    // the loading scene itself is built.
    if (DataManager::data.currentLevel < 1) DataManager::data.currentLevel = 1;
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
