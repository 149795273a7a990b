#include "scene/GameBoot.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "analytics/VeyAnalytics.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/Sdk.h"
#include "platform/storage/Settings.h"
#include "scene/GameScene.h"
#include "scene/ServiceHostBuilder.h"
#include "platform/engine/Behaviour.h"
#include "progression/LoadingScene.h"
#include "scene/LoadingSceneBuilder.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {
namespace {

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
    // A first fetch already over was announced before this subscription: hand its outcome over.
    if (auto* remote = VeyGame::Get<VeyRemoteConfig>()) gm->fetchOutcomeBeforeStart = remote->firstFetchOutcome;
    GameHooks::noInternet = [] { return VeyForceWifi::noInternet; };
    GameHooks::logEventLevelStart = [](std::int32_t level, const std::string& mode) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEventLevelStart(level, mode);
    };
    GameHooks::logEvent = [](const std::string& name) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogGameEvent(name);
    };
}

// The "Game" scene: the gameplay half and the screens' half, wired together.
void BuildGame() {
    Booted& b = B();
    b.game = std::make_unique<GameScene>();
    ProgressionSceneDef def;
    def.scissorsCut = b.game->scissorsCut;
    b.screens = std::make_unique<ProgressionScene>(def);
    b.game->gameManager->topUI = b.screens->topUI;
    b.game->gameManager->homeManager = b.screens->homeManager;
}

// Added last to the "Game" scene, so it wakes after every behaviour of the
// scene: the services are connected and the screens start (popups registered,
// the home screen under the main menu) before the game manager's first frame.
class GameSceneStart : public engine::Behaviour {
public:
    void Awake() override {
        Booted& b = B();
        if (!b.game || !b.screens) return;
        WireServices(b.game->gameManager);
        b.screens->Start();
    }
};

// Stored settings report their faults (a damaged database set aside, a failed
// write) into the game's log, so they reach plexo.log and the sim's state. The
// default store may still flush while the process exits, after the log is
// gone: the sink is cleared first (an exit handler registered after the log
// exists runs before the log is torn down), and late lines fall back to stderr.
void RouteStorageLog() {
    static bool routed = false;
    storage::SetLogSink([](std::string_view line) { engine::Log::Error(line); });
    if (routed) return;
    routed = true;
    (void)engine::Log::LineCount();
    std::atexit([] { storage::SetLogSink(nullptr); });
}

void BootGame(const engine::BootOptions& options) {
    RouteStorageLog();
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    if (options.seed) GameRandom::Seed(static_cast<std::uint32_t>(options.seed));
    storage::Settings::SetDefaultDataDir(options.dataDir);
    // A player's window may show notifications on this desktop; headless runs record them.
    sdk::Sdk::SetDesktopNotificationsAllowed(!options.headless);
    engine::SceneManager::RegisterScene(LoadingScene::gameScene, [](engine::Scene& scene) {
        BuildGame();
        scene.CreateNode("GameSceneStart")->AddBehaviour<GameSceneStart>();
    });
    // The first scene: the service host wakes there (it loads the player
    // record and starts the dependency check), and the loading screen brings
    // in "Game" behind its bar.
    const std::string dataDir = options.dataDir;
    engine::SceneManager::RegisterScene(kLoadingScene, [dataDir](engine::Scene& scene) {
        ServiceHostDef host;
        host.dataDir = dataDir;
        BuildLoadingScene(scene, host);
    });
    engine::SceneManager::LoadScene(kLoadingScene);
    // Now, so the boot hooks after this one see the host of the first scene.
    engine::SceneManager::FlushPendingLoad();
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
bool GameBoot::loading() { return !B().game && engine::FindFirstActive<LoadingScene>() != nullptr; }
ProgressionScene* GameBoot::screens() { return B().screens.get(); }

}  // namespace plexo
