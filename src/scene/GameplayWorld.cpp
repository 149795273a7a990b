#include "scene/GameplayWorld.h"

#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/DataManager.h"
#include "progression/HomeManager.h"
#include "progression/ProgressionStatics.h"
#include "progression/TopUI.h"

namespace plexo {

void GameplayWorld::ResetWorld() {
    engine::ResetRegistry::ResetAll();
    // By name too: a program that links none of the screens' other code would
    // not have their reset registered, and a popup left open by one run must
    // not leak into the next.
    ResetProgressionStatics();
}

GameplayWorld::GameplayWorld(std::optional<std::int32_t> currentLevel) {
    ResetWorld();
    engine::Screen::SetSize(1080, 1920);
    DataManager::data = DataModule::FirstRun();
    if (currentLevel) DataManager::data.currentLevel = *currentLevel;
    topUI = engine::Node::Create("TopUI")->AddBehaviour<TopUI>();
    home = engine::Node::Create("Home")->AddBehaviour<HomeManager>();
    GameSceneDef def;
    def.topUI = topUI;
    def.homeManager = home;
    scene = std::make_unique<GameScene>(def);
    driver = std::make_unique<GameplayDriver>(*scene);
    driver->Frames(1);  // the game manager starts
}

GameplayWorld::~GameplayWorld() {
    driver.reset();
    scene.reset();
    ResetWorld();
}

}  // namespace plexo
