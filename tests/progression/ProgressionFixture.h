#pragma once
// A fresh world for the screens: every static reset, no board (the game
// manager's statics and the loaded level record are set by each test), and
// engine frames of 1/60 s driven by hand.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/VoraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemBase.h"
#include "progression/ItemManager.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"
#include "progression/ProgressionStatics.h"
#include "progression/PurchaseItemPopup.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"
#include "progression/UnlockItemPopup.h"

namespace plexo::testing {

// The engine's world, routines and tweens go with the reset registry, and so
// do the screens' statics (they register themselves).
inline void ResetProgression() {
    engine::ResetRegistry::ResetAll();
    GameManager::ResetStatics();
    LevelManager::Reset();
    VoraManager::isStart = false;
}

// A behaviour on a node of its own.
template <class T>
T* Make(const char* name) {
    return engine::Node::Create(name)->AddBehaviour<T>();
}

class ProgressionTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        ResetProgression();
        DataManager::data = DataModule::FirstRun();
        DataManager::data.currentLevel = 1;
        GameManager::state = GameState::Play;
        LevelManager::levelData = level;
    }
    void SetLimits(LevelLimits l) {
        level->saveData.HasTimeLimit = l.HasTimeLimit;
        level->saveData.TimeLimit = l.TimeLimit;
        level->saveData.HasMoveCount = l.HasMoveCount;
        level->saveData.MoveCount = l.MoveCount;
    }
    void TearDown() override { ResetProgression(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Tick(kFrame);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::shared_ptr<LevelCreatorData> level = std::make_shared<LevelCreatorData>();

    static std::vector<std::string> OpenPopupNames() {
        std::vector<std::string> names;
        for (PopupType t : PopupManager::OpenPopups()) names.emplace_back(PopupTypeName(t));
        return names;
    }
};

}  // namespace plexo::testing
