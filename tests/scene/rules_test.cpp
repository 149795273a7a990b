// The gameplay rules, one behaviour per test, on the real scene.
#include <gtest/gtest.h>

#include <array>

#include "LevelSketch.h"
#include "SceneFixture.h"
#include "game/GameHooks.h"
#include "game/GlobalValues.h"
#include "game/KeyPadlock.h"
#include "progression/ItemManager.h"
#include "progression/LifeSystem.h"
#include "progression/TopUI.h"
#include "platform/engine/Input.h"

using namespace plexo;
using plexo::test::LevelSketch;

namespace {

using Rules = plexo::test::SceneFixture;

// Two ropes crossing (rope 1 arched over rope 0) on a 4 x 6 board, as level 1.
LevelSketch Crossed() {
    // Ids follow the order of the calls: pins 0 to 3 stand at (1, 1), (1, 4), (0, 3) and (2, 1);
    // rope 0 joins pins 0 and 1, rope 1 joins pins 2 and 3. That is why the tests below press pin
    // 3 and then look at rope 1. The 0.35 lifts rope 1 where the two lines meet.
    LevelSketch s(1);
    s.Pin(1, 1); s.Pin(1, 4); s.Rope(1, 1, 1, 4);
    s.Pin(0, 3); s.Pin(2, 1); s.Rope(0, 3, 2, 1, 0.35f);
    return s;
}

TEST_F(Rules, BlockedSlotsCountFromTheHighestRow) {
    LevelSketch s = Crossed();
    // On 4 columns and 6 rows, index i means column i % 4 of row 5 - i / 4, so 7 is column 3 of
    // row 4. The data counts rows down from the top, while At counts them up from 0.
    s.r.lockSlotsData = {{0}, {4}, {-1}, {7}};
    Load(s.r);
    auto* b = scene->nodeManager;
    EXPECT_TRUE(b->At(0, 5)->isLocked);   // index 0: column 0 of row 5
    EXPECT_TRUE(b->At(0, 4)->isLocked);   // index 4: column 0 of row 4
    EXPECT_TRUE(b->At(3, 4)->isLocked);   // index 7
    // The whole board is counted, so a slot wrongly blocked by the -1 entry would show as a
    // fourth.
    int locked = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 6; ++y) locked += b->At(x, y)->isLocked;
    EXPECT_EQ(locked, 3) << "a negative index blocks nothing";
    EXPECT_EQ(b->At(0, 5)->nodeSprite, NodeSprite::Blocked);
}

TEST_F(Rules, DropTargetsAreFreeUnblockedSlotsOnTheBoard) {
    LevelSketch s = Crossed();
    s.r.columnsData = {{s.Slot(3, 3)}};
    Load(s.r);
    auto* b = scene->nodeManager;
    // GetNode hands out a slot only if a pin may be dropped there, and null otherwise, so callers
    // need no further test of the slot. GetTutorialNode skips those conditions.
    EXPECT_EQ(b->GetNode(s.Slot(1, 1)), nullptr) << "filled by a pin";
    EXPECT_EQ(b->GetNode(s.Slot(3, 3)), nullptr) << "a column stands there";
    EXPECT_EQ(b->GetNode({9, 0, 9}), nullptr) << "off the board";
    EXPECT_EQ(b->GetNode(s.Slot(3, 0)), b->At(3, 0));
    EXPECT_EQ(b->GetTutorialNode(s.Slot(1, 1)), b->At(1, 1)) << "the tutorial sees any slot";
    // Halfway between slots rounds to the even column.
    EXPECT_EQ(b->GetTutorialNode({-1.0f, 0, 0.5f})->X, 0);
    // With an x offset of 1.5, x = -1 falls on column 0.5 and x = 0 on column 1.5. Rounding halves
    // up would also give 2 here, so it takes both checks to pin down the rule.
    EXPECT_EQ(b->GetTutorialNode({0.0f, 0, 0.5f})->X, 2);
}

TEST_F(Rules, BoardsReuseTheirSlotObjects) {
    LevelSketch big(2);  // 5 x 7
    big.Pin(0, 0); big.Pin(0, 6); big.Rope(0, 0, 0, 6);
    Load(big.r);
    auto* b = scene->nodeManager;
    // The pool has room for the largest board, 8 x 10 = 80 slots, even though this one uses 35.
    EXPECT_EQ(b->nodePool.size(), 80u);
    // Going from a bigger board to a smaller one is the case that matters: the surplus slots have
    // to be switched off, leaving 4 * 6 = 24 active.
    Load(Crossed().r);  // 4 x 6
    int shown = 0;
    for (Node* n : b->nodePool) shown += n->node()->activeSelf();
    EXPECT_EQ(shown, 24);
    EXPECT_EQ(b->nodePool.size(), 80u);
    // The offsets centre the board on the origin: (4 - 1) / 2 = 1.5 and (6 - 1) / 2 = 2.5.
    EXPECT_FLOAT_EQ(GlobalValues::x_offset, 1.5f);
    EXPECT_FLOAT_EQ(GlobalValues::y_offset, 2.5f);
    EXPECT_FLOAT_EQ(scene->mainCam->fieldOfView, 55.0f);
}

TEST_F(Rules, ReplayKeepsBlockedSlotsAndRefillsTheRopeEnds) {
    LevelSketch s = Crossed();
    s.r.lockSlotsData = {{0}};
    // A column locks the slot it stands on, so (3, 3) must come back locked just as index 0, slot
    // (0, 5), does.
    s.r.columnsData = {{s.Slot(3, 3)}};
    Load(s.r);
    scene->nodeManager->At(3, 0)->isFilled = true;  // a fill the replay must clear
    scene->gameManager->Replay();
    auto* b = scene->nodeManager;
    EXPECT_TRUE(b->At(0, 5)->isLocked);
    EXPECT_TRUE(b->At(3, 3)->isLocked);
    EXPECT_FALSE(b->At(3, 0)->isFilled);
    EXPECT_TRUE(b->At(1, 1)->isFilled);
    EXPECT_TRUE(b->At(0, 3)->isFilled);
}

TEST_F(Rules, AMoveIsSpentWhenTheSettleEndsAndOnlyForANewSlot) {
    LevelSketch s = Crossed();
    s.r.HasMoveCount = true;
    s.r.MoveCount = 5;
    Load(s.r);
    // ConfigLevel takes up the limits of the level just loaded, so it has to come after Load.
    topUI->ConfigLevel();
    ASSERT_EQ(topUI->moves(), 5);
    // Back to the slot it came from: free.
    ASSERT_TRUE(driver->PressPin(3));
    driver->Frames(5);
    driver->Release();
    // Half a second outlasts the settle, so a move charged by mistake would have shown by now.
    driver->Seconds(0.5f);
    EXPECT_EQ(topUI->moves(), 5);
    // One slot away: one move, counted when the 0.3 s settle ends.
    ASSERT_TRUE(driver->PressPin(3));
    ASSERT_TRUE(driver->DragToSlot(2, 2));
    driver->Release();
    // isPutDown stays true from the release to the end of the settle, and the move is charged at
    // that end.
    EXPECT_TRUE(PinOf(3).isPutDown);
    EXPECT_EQ(topUI->moves(), 5) << "not when the finger lifts";
    driver->Seconds(0.35f);
    EXPECT_FALSE(PinOf(3).isPutDown);
    EXPECT_EQ(topUI->moves(), 4);
}

TEST_F(Rules, NoPickWithoutMovesButAHeldPinStillDrops) {
    LevelSketch s = Crossed();
    s.r.HasMoveCount = true;
    s.r.MoveCount = 3;
    Load(s.r);
    topUI->ConfigLevel();
    ASSERT_TRUE(driver->PressPin(3));
    ASSERT_TRUE(scene->voraManager->isHit);
    // Emptying the counter after the pick separates the two steps: moves are asked for when a pin
    // is picked, not when it is dropped.
    topUI->moves(-1);  // spent while held (a negative count is kept but not shown)
    driver->Release();
    driver->Seconds(0.5f);
    EXPECT_FALSE(scene->voraManager->movingVora()) << "the held pin was dropped";
    // PressPin succeeds even though the pick is refused, so the refusal has to be read from isHit
    // and isPick.
    ASSERT_TRUE(driver->PressPin(2));
    EXPECT_FALSE(scene->voraManager->isHit);
    EXPECT_FALSE(PinOf(2).isPick);
    driver->Release();
}

TEST_F(Rules, ADropOnABlockedOrOffBoardSlotGoesBackFree) {
    LevelSketch s = Crossed();
    s.r.HasMoveCount = true;
    s.r.MoveCount = 5;
    // The column blocks slot (3, 1), the direct neighbour of pin 3's own slot (2, 1).
    s.r.columnsData = {{s.Slot(3, 1)}};
    Load(s.r);
    topUI->ConfigLevel();
    ASSERT_TRUE(driver->PressPin(3));
    ASSERT_TRUE(driver->DragToSlot(3, 1));  // the column's slot
    driver->Release();
    driver->Seconds(0.5f);
    EXPECT_EQ(PinOf(3).localPosition(), s.Slot(2, 1));
    EXPECT_EQ(topUI->moves(), 5);
    // The start slot must read as filled again, or GetNode would offer it to another pin while pin
    // 3 stands there.
    EXPECT_TRUE(scene->nodeManager->At(2, 1)->isFilled);
}

TEST_F(Rules, APressWhileAPinSettlesDoesNothingThatFrame) {
    Load(Crossed().r);
    driver->Seconds(0.1f);
    ASSERT_TRUE(driver->PressPin(3));
    driver->Release();
    ASSERT_TRUE(PinOf(3).isPutDown);
    // Read while pin 3 is still settling. The next press must leave the value as it is, which
    // shows that the update stops before it reaches the collection step.
    const float timer = scene->voraManager->time;
    ASSERT_TRUE(driver->PressPin(2));
    EXPECT_FALSE(PinOf(2).isPick);
    EXPECT_FLOAT_EQ(scene->voraManager->time, timer) << "the collection timer skips that frame";
    driver->Release();
}

TEST_F(Rules, TheCountdownStartsOnceAtTheFirstPick) {
    LevelSketch s = Crossed();
    s.r.HasTimeLimit = true;
    s.r.TimeLimit = 30;
    Load(s.r);
    topUI->ConfigLevel();
    // Time that passes before the first pick must not be charged to the player.
    driver->Seconds(2.0f);
    EXPECT_EQ(topUI->time(), 30) << "the full limit shows until the first pick";
    EXPECT_FALSE(VoraManager::isStart);
    ASSERT_TRUE(driver->PressPin(3));
    driver->Release();
    EXPECT_TRUE(VoraManager::isStart);
    driver->Seconds(1.2f);
    ASSERT_TRUE(driver->PressPin(3));
    driver->Release();
    driver->Seconds(1.0f);
    // 1.2 s and 1.0 s after the first pick make about 2.2 s, so 30 - 2 = 28 shows. A restart at
    // the second pick would have used up only about 1 s and would show 29.
    EXPECT_EQ(topUI->time(), 28) << "a second pick did not restart it";
}

TEST_F(Rules, AHeldPinStaysWithinReachOfEveryRopeAndTheLastRopeWins) {
    LevelSketch s(1);
    // This pin carries two ropes, with anchors 2 slots below it and 3 slots above it, so Move has
    // two reaches to respect.
    int p = s.Pin(1, 2);
    s.Pin(1, 0); s.Rope(1, 2, 1, 0);
    s.Pin(1, 5); s.Rope(1, 2, 1, 5);
    Load(s.r);
    Pin& pin = PinOf(p);
    // Pull far to the side: both reaches apply, the last one exactly.
    engine::Vec3 a = PinOf(1).WorldPosition(), b = PinOf(2).WorldPosition();
    // The anchors are handled in list order. Bringing the point within reach of b can carry it
    // away from a again, so the distance to a is not asserted.
    engine::Vec3 got = pin.Move({4, 0, 1}, {a, b});
    EXPECT_LE(Distance(got, b), Pin::rad + 1e-4f);
    // The returned point lies kLift below the place where the held pin itself is put.
    EXPECT_NEAR(pin.WorldPosition().y - got.y, Pin::kLift, 1e-5f);
}

TEST_F(Rules, CollectionFlightsLastByDistance) {
    LevelSketch s(5);
    s.Pin(0, 0); s.Pin(0, 1); s.Rope(0, 0, 0, 1);
    Load(s.r);
    // Ten times the distance takes three times as long, so the duration grows more slowly than the
    // way.
    struct Case { engine::Vec3 to; float seconds; } cases[] = {{{0.6f, 0, 0}, 0.4f}, {{6.0f, 0, 0}, 1.2f}};
    for (const auto& c : cases) {
        Pin& pin = PinOf(0);
        // Starting from the origin makes the x of the target the length of the flight.
        pin.node()->localPosition = {0, 0, 0};
        bool landed = false;
        pin.CollectVora(c.to, [&] { landed = true; });
        int frames = 0;
        // The limit of 200 frames, about 3.3 s, ends the loop if the callback never comes; the
        // duration check then fails instead of the test hanging.
        while (!landed && frames < 200) {
            driver->Frames(1);
            ++frames;
        }
        // Landing is noticed at whole frames, hence a tolerance of one and a half frames.
        EXPECT_NEAR(frames / 60.0f, c.seconds, 1.5f / 60.0f);
        EXPECT_FALSE(pin.isCollect);
    }
}

TEST_F(Rules, ColoursSpreadThroughSharedPinsAndLockedPinsKeepTheirs) {
    LevelSketch s(2);
    s.Pin(0, 0, true); s.Pin(0, 6); s.Rope(0, 0, 0, 6);   // rope 0 on a locked pin
    s.Pin(4, 0); s.Pin(4, 6); s.Rope(4, 0, 4, 6);         // rope 1
    // Both ends already have pins, 1 and 3, so this call adds a rope but no pin. It is the one
    // link between the two groups.
    s.Rope(0, 6, 4, 6);                                   // rope 2 joins both groups
    Load(s.r);
    EXPECT_EQ(RopeOf(0).colorIndex, 0);
    EXPECT_EQ(RopeOf(2).colorIndex, 0) << "rope 2 shares pin 1 with rope 0";
    // Ropes 0 and 1 have no pin in common. The colour gets here by way of pin 1, rope 2 and pin 3,
    // so a spread that stopped after one step would fail.
    EXPECT_EQ(RopeOf(1).colorIndex, 0) << "and pin 3 with rope 1";
    // A default colour means that no colour was ever assigned to this pin.
    EXPECT_EQ(PinOf(0).materialColor, Color4{}) << "a locked pin keeps its own material";
    EXPECT_EQ(PinOf(1).materialColor, scene->voraManager->voraColors.GetVoraColor(0));
    VoraColors c;
    // Index 13 lands on entry 1, so a colour index may run past the end of the palette; normal and
    // warning colours wrap alike.
    EXPECT_EQ(c.GetVoraColor(13), c.colors[1]);
    EXPECT_EQ(c.GetVoraWarningColor(13), c.warning_colors[1]);
}

TEST_F(Rules, TheKeyRopeKeepsItsLengthAndItsKeyFollowsItsMiddle) {
    LevelSketch s = Crossed();
    s.r.clampsData = {{{1.2f, 0, -2.4f}, {}}};
    // The entry is the index of the rope that carries the key, here rope 1.
    s.r.keysData = {{1}};
    Load(s.r);
    Vora& key = RopeOf(1);
    ASSERT_TRUE(key.hasKey);
    const float rest = key.RestLength();
    // A rope with a key ignores a new length, so the rest length read before the call must still
    // hold after it.
    key.SetLength(rest + 1.0f);
    EXPECT_FLOAT_EQ(key.RestLength(), rest);
    driver->Seconds(2.0f);  // settled: the key, set before each solver step, is where the middle is
    engine::Vec3 middle = key.Actor()->Position(13);
    EXPECT_NEAR(scene->key->node()->localPosition.x, middle.x, 0.02f);
    EXPECT_NEAR(scene->key->node()->localPosition.z, middle.z, 0.02f);
    EXPECT_TRUE(scene->padLock->node()->activeSelf());
    // A level without keys afterwards hides padlock and key.
    Load(Crossed().r);
    EXPECT_FALSE(scene->padLock->node()->activeSelf());
    EXPECT_FALSE(scene->key->node()->activeSelf());
}

TEST_F(Rules, ASecondGameManagerDestroysItself) {
    GameManager* first = GameManager::Instance();
    ASSERT_EQ(first, scene->gameManager);
    engine::Node* n = engine::Node::Create("GameManager 2");
    n->AddBehaviour<GameManager>();
    // One frame is run so that the removal of the second manager has taken effect before the
    // lookup by name.
    driver->Frames(1);
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_EQ(engine::FindByName("GameManager 2"), nullptr);
}

TEST_F(Rules, OpeningALevelTakesALifeFromLevel730OnDifficultyZero) {
    GameManager::generalConfig.back_home.on = true;
    // Levels 729 and 730 lie on either side of the limit at difficulty 0; level 12 shows that the
    // limit does not apply at difficulty 1.
    struct Case { int level; int difficulty; int livesTaken; } cases[] = {{729, 0, 0}, {730, 0, 1}, {12, 1, 1}};
    for (const auto& c : cases) {
        GameManager::generalConfig.difficult_level = c.difficulty;
        DataManager::data.currentLevel = c.level;
        // Lives go back to 5 in each case, so one case cannot use up what the next one measures.
        DataManager::data.lives = 5;
        scene->gameController->OpenGameplay();
        EXPECT_EQ(5 - DataManager::data.lives, c.livesTaken) << c.level << " " << c.difficulty;
    }
}

TEST_F(Rules, ReplayKeepsTheRecordItsTimeOverrideAndTheLevel) {
    UseTestLevels();
    // This entry gives level 7 a limit of 45, which has to survive the replay together with the
    // record.
    GameManager::generalConfig.time_config = {{7, 45}};
    DataManager::data.lives = 5;
    Play(7);
    auto record = LevelManager::levelData;
    EXPECT_EQ(record->saveData.TimeLimit, 45);
    // These lines leave the traces of a game in progress, namely revives, a running countdown and
    // a turned board, for Replay to clear.
    LevelManager::revive_times = 2;
    VoraManager::isStart = true;
    scene->gameManager->Shuffle();
    // The wait lets the turn finish, so that the replay starts from a fully shuffled board.
    driver->Seconds(1.5f);
    ASSERT_TRUE(GameManager::isShuffle);
    scene->gameManager->Replay();
    EXPECT_EQ(LevelManager::levelData, record) << "no file choice on a replay";
    EXPECT_EQ(LevelManager::levelData->saveData.TimeLimit, 45);
    EXPECT_EQ(LevelManager::revive_times, 0);
    EXPECT_FALSE(VoraManager::isStart);
    EXPECT_FALSE(GameManager::isShuffle);
    // A quaternion with w = 1 has no rotation left in it.
    EXPECT_FLOAT_EQ(scene->nodeManager->node()->localRotation.w, 1.0f);
    EXPECT_EQ(DataManager::data.currentLevel, 7);
    EXPECT_EQ(DataManager::data.lives, 5);
    EXPECT_LT(scene->solver->Gravity().y, 0.0f);
}

TEST_F(Rules, LevelSwapsAndTimeOverridesFollowTheConfiguration) {
    auto& cfg = GameManager::generalConfig;
    // An entry holds two levels and a difficulty. At difficulty 0, levels 10 and 20 exchange
    // files; at difficulty 1 the pair is passed over, and level 11 is in no pair.
    cfg.swap_config = {{10, 20, 0}};
    struct Case { int level, difficulty, file; } cases[] = {{10, 0, 20}, {20, 0, 10}, {10, 1, 10}, {11, 0, 11}};
    for (const auto& c : cases) {
        cfg.difficult_level = c.difficulty;
        DataManager::data.currentLevel = c.level;
        EXPECT_EQ(LevelManager::CheckLevelSwap(), c.file);
    }
    // The override goes by the player's level, whatever file the swap loads.
    UseTestLevels();
    cfg.difficult_level = 0;
    // Level 2 now loads file 1 while the override is keyed to level 2, so the two numberings can
    // be told apart.
    cfg.swap_config = {{2, 1, 0}};
    cfg.time_config = {{2, 99}};
    DataManager::data.currentLevel = 2;
    LevelManager::LoadLevel();
    EXPECT_EQ(LevelManager::levelFile, "Levels/Level 1");
    EXPECT_EQ(LevelManager::levelData->saveData.TimeLimit, 99);
    // Beyond the last level, level 950 is played.
    cfg.swap_config.clear();
    DataManager::data.currentLevel = 951;
    LevelManager::LoadLevel();
    EXPECT_EQ(LevelManager::levelFile, "Levels/Level 950");
}

TEST_F(Rules, MilestonesAreSentOnceAndNeverForLevelSeven) {
    std::vector<std::string> sent;
    GameHooks::logEvent = [&](const std::string& e) { sent.push_back(e); };
    // The repeated 4 shows that the second load sends nothing, as level_4 remembers the first one;
    // 7 has no event at all.
    for (int level : {4, 4, 7, 9}) {
        DataManager::data.currentLevel = level;
        Load(Crossed().r);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"Level_Up_4", "Level_Up_9"}));
    EXPECT_TRUE(DataManager::data.level_4);
}

// ---- scissors ----

class Scissors : public plexo::test::SceneFixture {
protected:
    // Puts a loaded level into scissors mode, which takes both the UseItem state and the flag, and
    // then records how often and where a cut is reported.
    void Open(const LevelCreatorSaveData& r) {
        Load(r);
        driver->Seconds(0.1f);
        GameManager::gameState(GameState::UseItem);
        ItemManager::isScissors = true;
        cuts = 0;
        // Tied to the scene's game manager, so it ends with this test's scene.
        ItemManager::onCutVora.Subscribe(scene->gameManager, [this](engine::Vec2 p) {
            ++cuts;
            at = p;
            // Leaving UseItem here ends the mode. A swipe that hits nothing never reaches this
            // handler, so the mode stays open.
            GameManager::gameState(GameState::Play);
        });
    }
    int cuts = 0;
    engine::Vec2 at;
};

TEST_F(Scissors, ASwipeAcrossTwoRopesCutsTheLaterOne) {
    LevelSketch s(1);
    s.Pin(1, 0); s.Pin(1, 5); s.Rope(1, 0, 1, 5);
    s.Pin(2, 0); s.Pin(2, 5); s.Rope(2, 0, 2, 5, 0.3f);
    s.Pin(0, 2); s.Pin(3, 2); s.Rope(0, 2, 3, 2, 0.6f);  // keeps them from being collected
    Open(s.r);
    // Points are given as board x and z. Ropes 0 and 1 run at x = -0.5 and x = 0.5, and the swipe
    // along z = 1 crosses both, while rope 2 lies at z = -0.5 and is missed.
    scene->voraManager->ScreenSpaceCut({-1.5f, 1.0f}, {1.5f, 1.0f});
    EXPECT_EQ(cuts, 1);
    EXPECT_NEAR(at.x, 0.5f, 0.05f);
    EXPECT_FALSE(RopeOf(1).isCut) << "torn one second later";
    driver->Seconds(0.9f);
    EXPECT_FALSE(RopeOf(1).isCut);
    // 0.9 s and 0.2 s add up to 1.1 s, just past the delay of one second.
    driver->Seconds(0.2f);
    EXPECT_TRUE(RopeOf(1).isCut);
    EXPECT_FALSE(RopeOf(0).isCut);
}

TEST_F(Scissors, ATapOnAHorizontalRopeIsCaughtByTheUprightProbe) {
    LevelSketch s(1);
    s.Pin(0, 2); s.Pin(3, 2); s.Rope(0, 2, 3, 2);
    s.Pin(1, 0); s.Pin(1, 5); s.Rope(1, 0, 1, 5, 0.5f);
    Open(s.r);
    // The point is read from the rope rather than worked out from its pins, because the simulated
    // rope need not lie on the straight line between them.
    engine::Vec3 p = RopeOf(0).Actor()->Position(18);
    // Start and end are the same point, so the swipe itself has no length with which to cross the
    // rope.
    scene->voraManager->ScreenSpaceCut({p.x, p.z}, {p.x, p.z});
    EXPECT_EQ(cuts, 1);
}

TEST_F(Scissors, ASwipeOverNothingCutsNothingAndTheModeStaysOpen) {
    Open(Crossed().r);
    // This short swipe stays in the corner by slot (3, 0); rope 1 reaches no further right than x
    // = 0.5.
    scene->voraManager->ScreenSpaceCut({1.2f, -2.4f}, {1.4f, -2.2f});
    EXPECT_EQ(cuts, 0);
    EXPECT_EQ(GameManager::gameState(), GameState::UseItem);
}

TEST_F(Scissors, OnTheMirroredBoardTheCutIsWhereTheFingerIs) {
    LevelSketch s(1);
    s.Pin(0, 0); s.Pin(0, 5); s.Rope(0, 0, 0, 5);  // x = -1.5
    s.Pin(3, 2); s.Pin(1, 2); s.Rope(3, 2, 1, 2, 0.5f);
    Open(s.r);
    // Setting just the flag leaves the ropes at their board positions, so the test covers the
    // mirroring of the swipe without the turn itself.
    GameManager::isShuffle = true;
    // On screen the rope at board x = -1.5 shows at x = +1.5.
    scene->voraManager->ScreenSpaceCut({1.0f, 1.0f}, {2.0f, 1.0f});
    EXPECT_EQ(cuts, 1);
    EXPECT_NEAR(at.x, 1.5f, 0.05f) << "the scissors fly to the screen point";
}

TEST_F(Rules, ColumnsFlipWithTheShuffleAndBackOnReset) {
    LevelSketch s = Crossed();
    s.r.columnsData = {{s.Slot(3, 3)}};
    Load(s.r);
    scene->gameManager->Shuffle();
    // The wait lets the turn finish, after which the column has the same height with the opposite
    // sign.
    driver->Seconds(1.2f);
    engine::Node* col = scene->columnPool->columns[0];
    EXPECT_NEAR(col->localPosition.y, -0.773f, 1e-4f);
    // The reset works at once: no frame is run before the checks.
    GameManager::ResetShuffle();
    EXPECT_NEAR(col->localPosition.y, 0.773f, 1e-4f);
    EXPECT_FLOAT_EQ(col->localRotation.w, 1.0f);
}

}  // namespace

namespace {

// Lays rope `r` out as a zig-zag of the given length between its own ends, so
// its current length is known without stepping the solver.
void ZigZag(Vora& r, float length) {
    rope::Rope* a = r.Actor();
    // The particles in order along the rope (spooling reorders the slots).
    std::vector<int> chain;
    // The elements link end to end, so the first a followed by each b gives one particle more than
    // there are elements. At least one element is needed, since front and back are read below.
    for (const auto& e : a->Elements()) {
        if (chain.empty()) chain.push_back(e.a);
        chain.push_back(e.b);
    }
    rope::Solver& s = *r.solver;
    const int n = static_cast<int>(chain.size());
    engine::Vec3 p0 = s.Position(chain.front()), p1 = s.Position(chain.back());
    // Each piece of the zig-zag is the long side of a right triangle. With ends 3 apart, 10 pieces
    // and a length of 5, seg is 0.5 and span 0.3, so side is 0.4.
    const float seg = length / static_cast<float>(n - 1);
    const float span = Distance(p0, p1) / static_cast<float>(n - 1);
    // A length below the distance between the ends would make the root negative; the clamp to 0
    // lays the rope out straight instead.
    const float side = std::sqrt(std::max(seg * seg - span * span, 0.0f));
    // Every other particle steps aside, square to the line between the ends.
    engine::Vec3 d = p1 - p0;
    engine::Vec3 perp = engine::Vec3{-d.z, 0, d.x}.Normalized();
    // The two end particles are skipped, so the rope keeps its ends while its middle is moved.
    for (int i = 1; i < n - 1; ++i) {
        engine::Vec3 p = engine::Lerp(p0, p1, static_cast<float>(i) / static_cast<float>(n - 1));
        if (i % 2) p += perp * side;
        s.SetPosition(chain[static_cast<std::size_t>(i)], p);
    }
}

using HeldRopes = plexo::test::SceneFixture;

TEST_F(HeldRopes, ALongHeldRopeWarnsThenLetsGo) {
    Load(Crossed().r);
    ASSERT_TRUE(driver->PressPin(3));
    Vora& held = RopeOf(1);
    ASSERT_TRUE(held.isPick());
    ZigZag(held, 5.0f);
    ASSERT_NEAR(held.CurrentLength(), 5.0f, 0.05f);
    // The argument says whether the hold has passed 0.35 s. Passing it by hand tests both stages
    // without waiting.
    held.CheckLength(false);  // within the first 0.35 s
    EXPECT_EQ(held.rendererColor, held.warningColor);
    EXPECT_TRUE(held.isPick());
    // A current length of 5 gives a rest length of 5 / 1.25 = 4.
    EXPECT_NEAR(held.RestLength(), held.CurrentLength() / 1.25f, 0.02f) << "it lengthens as it is pulled";
    held.CheckLength(true);  // held longer than 0.35 s
    EXPECT_FALSE(held.isPick());
    EXPECT_FALSE(scene->voraManager->isHit);
    // The finger is still down here: the rope letting go is enough to start the pin's way back.
    driver->Seconds(0.4f);
    EXPECT_EQ(PinOf(3).localPosition(), Crossed().Slot(2, 1)) << "back on the slot it came from";
    driver->Release();
}

TEST_F(HeldRopes, ShortHeldRopesKeepTheirColour) {
    Load(Crossed().r);
    ASSERT_TRUE(driver->PressPin(3));
    Vora& held = RopeOf(1);
    ZigZag(held, 3.0f);
    held.CheckLength(true);
    EXPECT_EQ(held.rendererColor, held.color);
    EXPECT_TRUE(held.isPick());
    // 4.0 is past the warning limit but short of the 5.0 that made the rope let go in the test
    // above, so it stays held although the argument is true.
    ZigZag(held, 4.0f);
    held.CheckLength(true);
    EXPECT_EQ(held.rendererColor, held.warningColor) << "beyond 3.7 it warns";
    EXPECT_TRUE(held.isPick());
    driver->Release();
}

TEST_F(HeldRopes, OtherRopesShortenWhenSlackAndGiveWhenTaut) {
    LevelSketch s(1);
    s.Pin(0, 0); s.Pin(0, 1); s.Rope(0, 0, 0, 1);          // rope 0: a short one, 1 long
    s.Pin(2, 2); s.Pin(2, 5); s.Rope(2, 2, 2, 5);          // rope 1: held
    s.Pin(1, 3); s.Pin(3, 3); s.Rope(1, 3, 3, 3, 0.4f);    // keeps rope 1 from going
    s.Pin(3, 0); s.Rope(0, 0, 3, 0, 0.4f);                 // keeps rope 0's pin busy
    Load(s.r);
    ASSERT_TRUE(driver->PressPin(3));  // rope 1 held: the others take tension steps
    Vora& other = RopeOf(0);
    const float dt = 0.02f;
    // The ratio is current length over rest length: 3 / 3 = 1.0, 4 / 3 is about 1.33 and 3.6 / 3 =
    // 1.2. The last case is slack too, but 2.01 - 0.02 = 1.99 would pass below 2.0, so the step is
    // dropped rather than cut short at 2.0.
    struct Case { float length, rest, expect; } cases[] = {
        {3.0f, 3.0f, 3.0f - dt},   // slack (ratio < 1.1): shorter
        {4.0f, 3.0f, 3.0f + dt},   // taut (ratio > 1.27): longer
        {3.6f, 3.0f, 3.0f},        // in between: unchanged
        {2.0f, 2.01f, 2.01f},      // never below 2.0
    };
    for (const auto& c : cases) {
        // The rest length is set first, then the particles are placed and one step is called by
        // hand, so the solver cannot move the rope between the set-up and the check.
        other.Actor()->ChangeLength(c.rest);
        ZigZag(other, c.length);
        other.FixedUpdate();
        EXPECT_NEAR(other.RestLength(), c.expect, 1e-3f) << c.length << " over " << c.rest;
        // previousLength holds the rest length from before the step, even when the step changes
        // nothing.
        EXPECT_NEAR(other.previousLength, c.rest, 1e-3f);
    }
    driver->Release();
}

}  // namespace

namespace {

using Camera = plexo::test::SceneFixture;

// The camera sits 10 above the board and the pin ray is 10 long: a finger on
// a pin's head reaches it even in the corners of the largest board, and the
// drag point 10 in front of the camera lies on the board.
TEST_F(Camera, EveryPinOfTheLargestBoardCanBePicked) {
    LevelSketch s(5);  // 8 x 10
    // In each corner two short ropes cross, so none of them goes.
    std::vector<int> cornerPins;
    // dx and dy point inwards from the corner, so the neighbours stay on the board: (7, 9) with
    // -1, -1 gives (6, 8).
    for (auto [cx, cy, dx, dy] : {std::array{0, 0, 1, 1}, std::array{7, 0, -1, 1}, std::array{0, 9, 1, -1},
                                  std::array{7, 9, -1, -1}}) {
        cornerPins.push_back(s.Pin(cx, cy));
        s.Pin(cx + dx, cy + dy);
        s.Rope(cx, cy, cx + dx, cy + dy);
        s.Pin(cx + dx, cy);
        s.Pin(cx, cy + dy);
        s.Rope(cx + dx, cy, cx, cy + dy, 0.4f);
    }
    Load(s.r);
    EXPECT_FLOAT_EQ(scene->mainCam->fieldOfView, 82.0f);
    driver->Seconds(0.5f);
    for (int id : cornerPins) {
        ASSERT_FALSE(PinOf(id).isCollect) << Describe();
        ASSERT_TRUE(driver->PressPin(id));
        EXPECT_TRUE(scene->voraManager->isHit) << "pin " << id;
        driver->Release();
        // The dropped pin must finish settling, because a press during the settle is ignored and
        // the next corner would fail.
        driver->Seconds(0.5f);
    }
    // The third value is the distance in front of the camera, the same 10 as its height, so the
    // point comes out at y = 0.
    engine::Vec3 onBoard = scene->mainCam->ScreenToWorldPoint({300, 500, 10});
    EXPECT_NEAR(onBoard.y, 0.0f, 1e-4f);
}

}  // namespace
