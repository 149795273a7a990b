// Tutorial hand, mirrored board, keys, and the same play giving the same bits.
#include <gtest/gtest.h>

#include "LevelSketch.h"
#include "SceneFixture.h"
#include "game/KeyPadlock.h"
#include "platform/engine/Input.h"

using namespace plexo;
using plexo::test::LevelSketch;

namespace {

using BoardStates = plexo::test::SceneFixture;

TEST_F(BoardStates, TheTutorialHandShowsOnLevelOneUntilTheFirstCandidate) {
    UseTestLevels();
    Play(1);
    EXPECT_TRUE(scene->handTut->activeSelf());
    // While the hand is up, currentNode is the slot it points at, the same one pin 2 is dropped on
    // below.
    Node* target = scene->voraManager->currentNode;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->X, 2);
    EXPECT_EQ(target->Y, 4);
    EXPECT_TRUE(target->hightlight->activeSelf()) << "the tutorial slot shows its drop mark";
    driver->Seconds(1.0f);
    EXPECT_TRUE(scene->handTut->activeSelf()) << "no rope is free of crossings yet";
    ASSERT_TRUE(driver->MovePin(2, 2, 4));
    driver->Seconds(0.4f);
    EXPECT_FALSE(scene->handTut->activeSelf());
    // Other levels have no hand.
    Play(2);
    EXPECT_FALSE(scene->handTut->activeSelf());
}

TEST_F(BoardStates, OnTheMirroredBoardTheHeldPinFollowsTheFinger) {
    // The second rope runs from (0, 3) to (2, 1) and crosses column 1 at row 2. The crossing keeps
    // both ropes from being collected during the wait, so pin 3 is still there to be picked up.
    LevelSketch s(1);
    s.Pin(1, 1); s.Pin(1, 4); s.Rope(1, 1, 1, 4);
    s.Pin(0, 3); s.Pin(2, 1); s.Rope(0, 3, 2, 1, 0.35f);
    Load(s.r);
    scene->gameManager->Shuffle();
    // Gives the turn time to finish before the pin is pressed.
    driver->Seconds(1.5f);
    ASSERT_TRUE(GameManager::isShuffle);
    EXPECT_GT(scene->solver->Gravity().y, 0.0f) << "reversed in the turned solver's space";
    ASSERT_TRUE(driver->PressPin(3));
    ASSERT_TRUE(scene->voraManager->isHit);
    const float before = PinOf(3).WorldPosition().x;
    const engine::Vec3 m = engine::Input::mousePosition();
    // Only the pointer moves here; the pin catches up over the frames that follow.
    engine::Input::FeedPointerPosition({m.x + 150.0f, m.y});
    driver->Frames(10);
    const float after = PinOf(3).WorldPosition().x;
    EXPECT_GT(after, before) << "right on screen is right on the mirrored board too";
    // The look-up uses the board's own x, which is the negated world x: a pin at world x 1.2 is
    // looked up at -1.2.
    EXPECT_NEAR(scene->voraManager->currentPos.x, -after, 1e-4f) << "the board look-up is mirrored";
    driver->Release();
}

TEST_F(BoardStates, EitherOfTwoKeyRopesOpensThePadlock) {
    LevelSketch s(2);
    // The ropes stand in columns 0 and 4 and do not cross, so both can be collected without a
    // move.
    s.Pin(0, 0); s.Pin(0, 6); s.Rope(0, 0, 0, 6);
    s.Pin(4, 0); s.Pin(4, 6); s.Rope(4, 0, 4, 6);
    s.r.clampsData = {{{0.5f, 0, 0}, {}}};
    // Each entry names a rope by index, so ropes 0 and 1 both carry the key.
    s.r.keysData = {{0}, {1}};
    Load(s.r);
    EXPECT_TRUE(RopeOf(0).hasKey);
    EXPECT_TRUE(RopeOf(1).hasKey);
    EXPECT_EQ(RopeOf(0).key, RopeOf(1).key) << "one key for the level";
    driver->Seconds(3.0f);
    EXPECT_TRUE(AllCollected());
    EXPECT_FALSE(scene->padLock->node()->activeSelf());
    EXPECT_FALSE(scene->key->node()->activeSelf());
}

// The same level played the same way gives the same solver state, bit for bit.
TEST_F(BoardStates, APlaythroughRepeatsExactly) {
    // Restarts the world on each call, so the first run does not differ by using the one from
    // SetUp. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
    // that returns a hash cannot do.
    auto play = [this] {
        Shutdown();
        Boot();
        UseTestLevels();
        Play(2);
        driver->Seconds(0.5f);
        EXPECT_TRUE(driver->MovePin(4, 4, 6));
        driver->Seconds(0.2f);
        return scene->solver->StateHash();
    };
    const auto first = play();
    const auto second = play();
    EXPECT_EQ(first, second);
}

}  // namespace
