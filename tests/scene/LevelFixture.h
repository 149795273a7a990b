/*
 * Gives each test a started game scene with a driver on top, reading its levels from the test
 * scenarios folder. Game state is static, so it is reset both before the scene is built and after
 * it is gone. A test calls Play to load a level, then reaches ropes and pins by index and checks
 * or prints the outcome.
 */
#pragma once
// A fresh game scene with the hand-made test levels (tests/scenarios/Levels).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

namespace plexo::test {

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameScene::ResetStatics();
        PopupManager::Reset();
        DataManager::Reset();
        // Without the variable, the path is taken from the working directory.
        const char* src = std::getenv("PLEXO_SOURCE_DIR");
        LevelAssets::SetRoot(std::string(src ? src : ".") + "/tests/scenarios");
        scene = std::make_unique<GameScene>();
        scene->Start();
        driver = std::make_unique<GameplayDriver>(*scene);
    }
    void TearDown() override {
        // The driver was built on a reference to the scene, so it goes first.
        driver.reset();
        scene.reset();
        GameScene::ResetStatics();
        PopupManager::Reset();
    }
    // Opens the level as the level picker does, minus the transition.
    void Play(int level) {
        DataManager::data.currentLevel = level;
        scene->gameController.SetActive(true);
        GameplayController::LoadLevelSequence();
    }
    // The id is used directly as an index with no range check, so it must be below the number of
    // ropes loaded; PinOf works the same way.
    Vora& RopeOf(int id) { return *scene->voraManager.ropes[static_cast<std::size_t>(id)]; }
    Pin& PinOf(int id) { return *scene->pinManager.pins[static_cast<std::size_t>(id)]; }
    // With no ropes loaded this is true, so call it after Play.
    bool AllCollected() {
        for (auto& r : scene->voraManager.ropes)
            if (!r->isCompleted) return false;
        return true;
    }
    std::string Describe() {
        std::ostringstream o;
        o << "state " << static_cast<int>(GameManager::gameState()) << "\n";
        for (auto& r : scene->voraManager.ropes)
            o << " rope " << r->Id() << " free " << r->isFree << " stuck " << r->isStuck << " done "
              << r->isCompleted << " crosses " << scene->voraManager.CheckVoraStuck(*r) << " rest "
              << r->RestLength() << " len " << r->CurrentLength() << "\n";
        for (auto& p : scene->pinManager.pins)
            o << " pin " << p->Id() << " at " << p->localPosition.x << "," << p->localPosition.z << " shown "
              << p->activeSelf() << "\n";
        return o.str();
    }

    std::unique_ptr<GameScene> scene;
    std::unique_ptr<GameplayDriver> driver;
};

}  // namespace plexo::test
