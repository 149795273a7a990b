/*
 * Builds a fresh GameplayWorld before each test and drops it afterwards, keeping raw pointers into
 * it for short access. A test first puts a board in place, either from its own record with Load or
 * by level number with Play. It then moves pins and time through driver and reads ropes and pins
 * by id. A state that needs frames, such as a finished collection, shows only after the test has
 * driven them.
 */
#pragma once
// A fresh engine world with the gameplay half of the Game scene, the level
// bar and the home screen, frames of 1/60 s driven by hand.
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
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/DataManager.h"
#include "progression/HomeManager.h"
#include "progression/PopupManager.h"
#include "progression/TopUI.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "scene/GameplayWorld.h"

#include "LoadRecord.h"

namespace plexo::test {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override { Boot(); }
    void TearDown() override { Shutdown(); }

    void Boot() {
        // The old world has to be gone before the next one is constructed; make_unique alone would
        // build the new one first and drop the old one on assignment.
        world.reset();
        world = std::make_unique<GameplayWorld>(3);
        topUI = world->topUI;
        home = world->home;
        scene = world->scene.get();
        driver = world->driver.get();
    }
    void Shutdown() {
        world.reset();
        scene = nullptr;
        driver = nullptr;
    }
    // Builds a level from a record held by the test, as the level load does.
    void Load(const LevelCreatorSaveData& record) { LoadRecord(*scene, record); }
    // Opens the level as the level picker does, minus the transition.
    void Play(int level) {
        // LoadLevelSequence takes no level number, so the choice has to be stored before the call.
        DataManager::data.currentLevel = level;
        scene->gameController->node()->SetActive(true);
        GameplayController::LoadLevelSequence();
    }
    void UseTestLevels() {
        // Without PLEXO_SOURCE_DIR the path is relative to the working directory. Call this before
        // Play, which loads from the root set here.
        const char* src = std::getenv("PLEXO_SOURCE_DIR");
        LevelAssets::SetLevelRoot(std::string(src ? src : ".") + "/tests/scenarios");
    }
    Vora& RopeOf(int id) { return *scene->voraManager->ropes[static_cast<std::size_t>(id)]; }
    Pin& PinOf(int id) { return *scene->pinManager->pins[static_cast<std::size_t>(id)]; }
    // Also true for a board without ropes.
    bool AllCollected() {
        for (Vora* r : scene->voraManager->ropes)
            if (!r->isCompleted) return false;
        return true;
    }
    std::string Describe() {
        std::ostringstream o;
        o << "state " << GameStateName(GameManager::gameState()) << "\n";
        // "crosses" is worked out now by CheckVoraStuck, while free, stuck and done are the flags
        // as last stored.
        for (Vora* r : scene->voraManager->ropes)
            o << " rope " << r->Id() << " free " << r->isFree << " stuck " << r->isStuck << " done "
              << r->isCompleted << " crosses " << scene->voraManager->CheckVoraStuck(*r) << " rest "
              << r->RestLength() << " len " << r->CurrentLength() << "\n";
        for (Pin* p : scene->pinManager->pins)
            o << " pin " << p->Id() << " at " << p->localPosition().x << "," << p->localPosition().z << " shown "
              << p->shown() << "\n";
        return o.str();
    }

    std::unique_ptr<GameplayWorld> world;
    TopUI* topUI = nullptr;
    HomeManager* home = nullptr;
    GameScene* scene = nullptr;
    GameplayDriver* driver = nullptr;
};

}  // namespace plexo::test
