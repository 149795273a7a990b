#include "scene/GameplayWorld.h"

#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "progression/HomeManager.h"
#include "progression/ProgressionStatics.h"
#include "progression/TopUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {

void GameplayWorld::ResetWorld() {
    engine::ResetRegistry::ResetAll();
    // By name too: a program that links none of the screens' other code would
    // not have their reset registered, and a popup left open by one run must
    // not leak into the next.
    ResetProgressionStatics();
}

GameplayWorld::GameplayWorld(std::optional<std::int32_t> currentLevel, Screens kind) {
    ResetWorld();
    engine::Screen::SetSize(1080, 1920);
    DataManager::data = DataModule::FirstRun();
    if (currentLevel) DataManager::data.currentLevel = *currentLevel;
    if (kind == Screens::Full) {
        // The wallet and the hearts as loading the record sets them.
        CoinManager::totalCoin(DataManager::data.totalCoin);
        LifeSystem::totalLives(DataManager::data.lives);
        // As the game's boot wires the two halves of the Game scene.
        scene = std::make_unique<GameScene>();
        ProgressionSceneDef def;
        def.scissorsCut = scene->scissorsCut;
        screens = std::make_unique<ProgressionScene>(def);
        topUI = screens->topUI;
        home = screens->homeManager;
        scene->gameManager->topUI = topUI;
        scene->gameManager->homeManager = home;
        screens->Start();
    } else {
        topUI = engine::Node::Create("TopUI")->AddBehaviour<TopUI>();
        home = engine::Node::Create("Home")->AddBehaviour<HomeManager>();
        GameSceneDef def;
        def.topUI = topUI;
        def.homeManager = home;
        scene = std::make_unique<GameScene>(def);
    }
    driver = std::make_unique<GameplayDriver>(*scene);
    driver->Frames(1);  // the game manager starts
}

GameplayWorld::~GameplayWorld() {
    driver.reset();
    screens.reset();
    scene.reset();
    ResetWorld();
}

bool GameplayWorld::Click(const std::string& key, std::string* error) {
    if (!screens) {
        if (error) *error = "no screens in this world";
        return false;
    }
    screens->Sync();
    const bool ok = ui::EventSystem::Click(key, error);
    screens->Sync();
    return ok;
}

bool GameplayWorld::Pressable(const std::string& key) {
    if (!screens) return false;
    screens->Sync();
    for (ui::Button* b : ui::EventSystem::PressableButtons())
        if (b->Key() == key) return true;
    return false;
}

}  // namespace plexo
