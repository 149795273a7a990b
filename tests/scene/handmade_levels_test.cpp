// The hand-made levels played through the real load path and solver.
#include "SceneFixture.h"

#include "progression/TopUI.h"

using namespace plexo;

namespace {

using HandmadeLevels = plexo::test::SceneFixture;

// The pin's id and the slot it is dropped on.
struct Move {
    int pin, col, row;
};
// Moves are played in order; an empty list means the level is won by waiting.
struct Solution {
    int level;
    std::vector<Move> moves;
};

TEST_F(HandmadeLevels, EachIsWonByItsSolution) {
    const Solution solutions[] = {
        {1, {{2, 2, 4}}}, {2, {{4, 4, 6}}}, {3, {}}, {4, {{2, 2, 4}}},
        {5, {{2, 2, 1}}}, {6, {{2, 2, 4}}}, {7, {{2, 2, 4}}}, {8, {{2, 3, 4}}},
    };
    for (const auto& s : solutions) {
        // A new world for each level, so nothing left by the last one, such as its open Win popup,
        // can count here.
        Shutdown();
        Boot();
        UseTestLevels();
        Play(s.level);
        // Stops on a level that failed to load, before pins are looked up in it.
        ASSERT_EQ(LevelAssets::LastError(), "") << "level " << s.level;
        driver->Seconds(1.0f);
        for (const auto& m : s.moves) {
            std::string err;
            ASSERT_TRUE(driver->MovePin(m.pin, m.col, m.row, &err)) << err;
        }
        // Waits at most 600 frames, which is 10 s, and stops at the win.
        for (int i = 0; i < 10 * 60 && !PopupManager::IsOpen(PopupType::Win); ++i) driver->Frames(1);
        EXPECT_TRUE(PopupManager::IsOpen(PopupType::Win)) << "level " << s.level << "\n" << Describe();
    }
}

}  // namespace

namespace {

TEST_F(HandmadeLevels, PadlockHoldsItsRopeUntilTheKeyRopeIsCollected) {
    UseTestLevels();
    Play(3);
    ASSERT_EQ(scene->voraManager->ropes.size(), 2u);
    EXPECT_TRUE(RopeOf(1).hasKey);
    // Kept short, so that the padlock contact is seen before the key rope is collected.
    driver->Seconds(0.25f);
    EXPECT_TRUE(RopeOf(0).isStuck) << Describe();
    EXPECT_FALSE(RopeOf(0).isCompleted);
    // The key rope goes first; its key flies into the padlock and opens it.
    for (int i = 0; i < 120 && !RopeOf(1).isCompleted; ++i) driver->Frames(1);
    ASSERT_TRUE(RopeOf(1).isCompleted);
    // The loop ended on the frame the key rope was completed, so the padlock must still hold rope
    // 0.
    EXPECT_FALSE(RopeOf(0).isCompleted);
    // Up to 4 s for the key to reach the padlock and for rope 0 to be collected after it.
    for (int i = 0; i < 240 && !RopeOf(0).isCompleted; ++i) driver->Frames(1);
    EXPECT_FALSE(scene->padLock->node()->activeSelf());
    EXPECT_TRUE(RopeOf(0).isCompleted) << Describe();
}

}  // namespace
