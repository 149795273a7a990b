// Whole moves on the real scene and rope solver: pick, drag, drop, collect, win.
#include <gtest/gtest.h>

#include "LevelSketch.h"
#include "SceneFixture.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "progression/TopUI.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

using namespace plexo;
using plexo::test::LevelSketch;

namespace {

using GameplayFlow = plexo::test::SceneFixture;

TEST_F(GameplayFlow, FreeRopeIsCollectedAndTheLevelWon) {
    LevelSketch s(1);
    s.Pin(0, 1);
    s.Pin(0, 4);
    s.Rope(0, 1, 0, 4);
    Load(s.r);
    EXPECT_EQ(GameManager::gameState(), GameState::Play);
    driver->Seconds(0.5f);  // first pass at 0.3 s offers it
    EXPECT_TRUE(RopeOf(0).isCompleted);
    EXPECT_TRUE(GameManager::collectingVora);
    // One of the two pins flies onto the other.
    EXPECT_NE(PinOf(0).isPick, PinOf(1).isPick);
    driver->Seconds(1.5f);
    EXPECT_FALSE(RopeOf(0).shown());
    EXPECT_FALSE(PinOf(0).shown());
    EXPECT_FALSE(PinOf(1).shown());
    EXPECT_FALSE(GameManager::collectingVora);
    EXPECT_TRUE(PopupManager::IsOpen(PopupType::Win));
}

TEST_F(GameplayFlow, CrossingRopesWaitUntilAMoveUncrossesThem) {
    LevelSketch s(1);  // 4 x 6
    s.Pin(1, 0);
    s.Pin(1, 4);
    s.Rope(1, 0, 1, 4);             // vertical at column 1
    s.Pin(0, 2);
    s.Pin(2, 2);
    s.Rope(0, 2, 2, 2, 0.35f);      // horizontal over it
    Load(s.r);
    driver->Seconds(1.0f);
    EXPECT_FALSE(RopeOf(0).isCompleted);
    EXPECT_FALSE(RopeOf(1).isCompleted);
    // Pin 2 (left end of the upper rope) goes to the right of the vertical rope.
    std::string err;
    ASSERT_TRUE(driver->MovePin(2, 3, 2, &err)) << err;
    EXPECT_EQ(PinOf(2).localPosition().x, s.Slot(3, 2).x);
    driver->Seconds(3.0f);
    EXPECT_TRUE(RopeOf(0).isCompleted);
    EXPECT_TRUE(RopeOf(1).isCompleted);
}

}  // namespace
