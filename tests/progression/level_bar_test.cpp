/*
 * Drives the in-level bar frame by frame and checks its countdown, move count, warning effects and
 * buttons. SetLimits prepares the level's limits and ConfigLevel makes the bar read them; the
 * countdown begins only once StartCountTime is called after the first pick. From then on a second
 * is taken per 60 frames while the state is Play and the bar is not frozen, until zero opens the
 * TimeOut popup. The bar also shares GameManager::state, the static isFreezed flag and the saved
 * life count, so tests set these directly to stand for dialogs, wins and boosters.
 */
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "progression/SceneChange.h"
#include "progression/TimeOut.h"

namespace plexo {
namespace {

class LevelBarTest : public testing::ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        bar = testing::Make<TopUI>("TopUI");
        timeOut = testing::Make<TimeOut>("TimeOut");
        sceneChange = testing::Make<SceneChange>("SceneChange");
        // Both popups are registered while inactive, so one that shows up as open was opened by
        // the code under test.
        timeOut->node()->SetActive(false);
        sceneChange->node()->SetActive(false);
        PopupManager::Register(timeOut, PopupType::TimeOut);
        PopupManager::Register(sceneChange, PopupType::ChangeScene);
        DataManager::data.currentLevel = 12;
    }
    // The limits must be set first, because ConfigLevel copies them into the bar.
    void TimedLevel(int seconds) {
        SetLimits({.HasTimeLimit = true, .TimeLimit = seconds});
        bar->ConfigLevel();
    }
    // Stands for the player's first move: the flag goes up before the countdown is started. Until
    // this is called, time passes without changing the bar.
    void FirstPick() {
        VoraManager::isStart = true;
        bar->StartCountTime();
    }

    TopUI* bar = nullptr;
    TimeOut* timeOut = nullptr;
    SceneChange* sceneChange = nullptr;
};

TEST_F(LevelBarTest, ConfigLevelShowsTheLimitsOfTheLoadedLevel) {
    // The flag is static and outlives a level, so ConfigLevel has to clear it; otherwise a freeze
    // would carry over and hold the next clock.
    TopUI::isFreezed = true;
    SetLimits({.HasTimeLimit = true, .TimeLimit = 90, .HasMoveCount = true, .MoveCount = 20});
    bar->ConfigLevel();
    EXPECT_FALSE(TopUI::isFreezed);
    EXPECT_EQ(bar->levelText, "Level 12");
    EXPECT_TRUE(bar->timeBoardShown);
    EXPECT_EQ(bar->timeText, "01:30");
    EXPECT_TRUE(bar->movesBoardShown);
    EXPECT_EQ(bar->moveText, "Moves 20");

    SetLimits({});
    bar->ConfigLevel();
    EXPECT_FALSE(bar->timeBoardShown);
    EXPECT_FALSE(bar->movesBoardShown);
}

TEST_F(LevelBarTest, TimeAndMovesTexts) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Minutes wrap at 60 and hours are not shown: 5400 seconds is 1 hour 30 minutes and reads
    // "30:00".
    for (Case c : {Case{0, "00:00"}, Case{9, "00:09"}, Case{60, "01:00"}, Case{1799, "29:59"}, Case{5400, "30:00"}}) {
        bar->time(c.seconds);
        EXPECT_EQ(bar->timeText, c.text) << c.seconds;
    }
    bar->moves(7);
    EXPECT_EQ(bar->moveText, "Moves 7");
    bar->moves(-1);
    EXPECT_EQ(bar->moves(), -1);
    EXPECT_EQ(bar->moveText, "Moves 7") << "a negative count is kept but not shown";
}

TEST_F(LevelBarTest, TheClockWaitsForTheFirstPickAndThenTakesOneSecondPerSecond) {
    TimedLevel(40);
    Seconds(5);
    EXPECT_EQ(bar->time(), 40) << "no countdown before the first pick";
    FirstPick();
    // At 60 frames per second, 59 frames fall just short of the first second and the next frame
    // completes it, taking 40 to 39.
    Frames(59);
    EXPECT_EQ(bar->time(), 40);
    Frames(1);
    EXPECT_EQ(bar->time(), 39) << "the first second is taken one pass after the pick";
    Seconds(10);
    EXPECT_EQ(bar->time(), 29);
    EXPECT_EQ(bar->timeText, "00:29");
}

TEST_F(LevelBarTest, TheTextPulsesEveryPass) {
    TimedLevel(40);
    FirstPick();
    Frames(9);  // 0.15 s: the pulse is at its peak
    EXPECT_NEAR(bar->timeTextScale, TopUI::pulseScale, 1e-4);
    // Frame 39 is 0.65 s into the pass. The next pulse starts at frame 60, so the text is at rest
    // here.
    Frames(30);  // past the shrink
    EXPECT_NEAR(bar->timeTextScale, 1.0f, 1e-4);
}

TEST_F(LevelBarTest, TheWarningFlashesAtThirtyAndTwentyAndEverySecondFromTen) {
    TimedLevel(32);
    FirstPick();
    // The time shown whenever the red frame is at full alpha / the icon is up.
    std::vector<int> flashed;
    std::vector<int> iconFrom;
    // Records a time once however many frames it lasts, so the lists hold distinct seconds in the
    // order they appeared.
    auto note = [](std::vector<int>& v, int t) {
        if (v.empty() || v.back() != t) v.push_back(t);
    };
    // 33 seconds for a 32 second level, so the run goes past zero and the final checks see the
    // warning hidden again.
    for (int f = 0; f < 33 * 60; ++f) {
        Frames(1);
        // The frame fades in and out, so a flash counts only near full alpha. That gives single
        // flashes at 30 and 20, then one per second from 10 to 1, and none at 0.
        if (bar->warningAlpha > 0.99f) note(flashed, bar->time());
        if (bar->warningIconShown) note(iconFrom, bar->time());
    }
    std::vector<int> expected{30, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(flashed, expected);
    EXPECT_EQ(iconFrom, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_FALSE(bar->warningShown) << "hidden after the loop";
    EXPECT_FALSE(bar->warningIconShown);
}

TEST_F(LevelBarTest, DialogsOverlaysAndFreezeHoldTheClock) {
    TimedLevel(30);
    FirstPick();
    Seconds(2);
    ASSERT_EQ(bar->time(), 28);
    for (GameState hold : {GameState::Idle, GameState::UseItem}) {
        GameManager::state = hold;
        Seconds(3);
        EXPECT_EQ(bar->time(), 28) << GameStateName(hold);
        // A hold pauses the countdown without ending it, so returning to Play needs no new start.
        EXPECT_TRUE(bar->IsCounting());
    }
    GameManager::state = GameState::Play;
    TopUI::isFreezed = true;
    Seconds(3);
    EXPECT_EQ(bar->time(), 28);
    TopUI::isFreezed = false;
    Seconds(1);
    EXPECT_EQ(bar->time(), 27);
}

TEST_F(LevelBarTest, RunningOutOnTheLastSecondOpensTheTimeOutPopup) {
    TimedLevel(2);
    FirstPick();
    // Two seconds are 120 frames. The popup is absent at frame 119 and opens on frame 120, the
    // same frame that brings the time to 0.
    Frames(119);
    EXPECT_TRUE(OpenPopupNames().empty());
    Frames(1);
    EXPECT_EQ(bar->time(), 0);
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"TimeOut"}));
    EXPECT_EQ(GameManager::state, GameState::TimeOut);
    EXPECT_FALSE(bar->IsCounting());
}

TEST_F(LevelBarTest, AWinInTheLastSecondEndsTheClockWithoutTimeOut) {
    TimedLevel(2);
    FirstPick();
    Seconds(1.5f);
    // Frame 90, with one second left. The countdown sees the win and ends itself instead of
    // running on to zero.
    GameManager::state = GameState::Win;
    Seconds(3);
    EXPECT_TRUE(OpenPopupNames().empty());
    EXPECT_FALSE(bar->IsCounting());
}

TEST_F(LevelBarTest, TheTimeOutWaitsForTheLastRopeInFlight) {
    struct Case {
        GameState afterFlight;
        bool timeOutOpens;
    };
    // The flight delays the decision, and the state it leaves behind settles it: only Play still
    // opens the popup, while Win and Idle drop it.
    for (Case c : {Case{GameState::Win, false}, Case{GameState::Idle, false}, Case{GameState::Play, true}}) {
        // Builds a fresh bar and popups for this case, so a popup opened by one case cannot count
        // for another.
        SetUp();
        TimedLevel(1);
        FirstPick();
        GameManager::collectingVora = true;
        // The single second runs out after 60 frames; the remaining two show that the countdown
        // stays alive while the rope is collected.
        Seconds(3);
        EXPECT_TRUE(OpenPopupNames().empty());
        EXPECT_TRUE(bar->IsCounting()) << "waiting frame by frame";
        GameManager::state = c.afterFlight;
        GameManager::collectingVora = false;
        Frames(1);
        EXPECT_EQ(PopupManager::IsOpen(PopupType::TimeOut), c.timeOutOpens) << GameStateName(c.afterFlight);
        TearDown();
    }
}

TEST_F(LevelBarTest, OutOfMovesIsDeclaredHalfASecondAfterTheCountReachesZero) {
    // A level configured with 0 moves is already out of moves, so ConfigLevel alone starts the
    // half second wait: 30 frames, checked at 29 and 30.
    SetLimits({.HasMoveCount = true, .MoveCount = 0});
    bar->ConfigLevel();
    Frames(29);
    EXPECT_FALSE(PopupManager::IsOpen(PopupType::TimeOut));
    Frames(1);
    EXPECT_TRUE(PopupManager::IsOpen(PopupType::TimeOut));
    EXPECT_EQ(GameManager::state, GameState::TimeOut);

    SetUp();
    GameManager::state = GameState::Home;
    SetLimits({.HasMoveCount = true, .MoveCount = 0});
    bar->ConfigLevel();
    Seconds(1);
    EXPECT_FALSE(PopupManager::IsOpen(PopupType::TimeOut)) << "only declared in Play";
}

TEST_F(LevelBarTest, TheClockTakesTheSavedLifeDepositOnlyWithoutBackHomeMode) {
    for (bool backHome : {false, true}) {
        SetUp();
        GameManager::generalConfig.back_home.on = backHome;
        LifeSystem::totalLives(4);
        TimedLevel(30);
        FirstPick();
        EXPECT_EQ(DataManager::data.lives, backHome ? 4 : 3);
        // The deposit lowers only the saved count, so the lives in memory stay at 4 until the
        // attempt is settled.
        EXPECT_EQ(LifeSystem::totalLives(), 4);
        // A restart after a continue takes it again.
        bar->StartCountTime();
        EXPECT_EQ(DataManager::data.lives, backHome ? 4 : 2);
        TearDown();
    }
}

TEST_F(LevelBarTest, ExtraTimeReplacesTimeOrMovesAndLevelStartFollowsConsumption) {
    GameManager::generalConfig.freeze_config.time = 15;
    GameManager::generalConfig.move_config.move = 5;
    TimedLevel(60);
    EXPECT_FALSE(bar->isLevelStart());
    bar->time(3);
    EXPECT_TRUE(bar->isLevelStart());
    bar->GetExtraTime();
    // The configured 15 replaces the 3 seconds left rather than adding to them, which would give
    // 18. Moves behave alike below: 19 becomes 5.
    EXPECT_EQ(bar->time(), 15);

    SetLimits({.HasMoveCount = true, .MoveCount = 20});
    bar->ConfigLevel();
    EXPECT_FALSE(bar->isLevelStart());
    bar->moves(19);
    EXPECT_TRUE(bar->isLevelStart());
    bar->GetExtraTime();
    EXPECT_EQ(bar->moves(), 5);

    SetLimits({});
    bar->ConfigLevel();
    EXPECT_FALSE(bar->isLevelStart());
}

TEST_F(LevelBarTest, SettingAndReplayWorkOnlyInPlayAndNotFrozen) {
    TimedLevel(30);
    TopUI::isFreezed = true;
    bar->Setting();
    bar->Replay();
    EXPECT_TRUE(OpenPopupNames().empty());
    TopUI::isFreezed = false;
    GameManager::state = GameState::UseItem;
    bar->Setting();
    EXPECT_TRUE(OpenPopupNames().empty());

    GameManager::state = GameState::Play;
    bar->Setting();
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"Settings"}));
    // Opening the popup leaves Play, and that is what holds the clock while the player is in the
    // settings.
    EXPECT_EQ(GameManager::state, GameState::Idle);
}

TEST_F(LevelBarTest, ReplayOnALimitedLevelStopsTheClockAndAsksFirst) {
    TimedLevel(30);
    FirstPick();
    Seconds(12);
    bar->Replay();
    EXPECT_FALSE(bar->IsCounting());
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"Retry"}));
    EXPECT_EQ(GameManager::state, GameState::Idle);
    // Replay stopped the countdown with 18 seconds left, so it has to clear the warning visuals
    // itself; no later pass would do it.
    EXPECT_FLOAT_EQ(bar->warningAlpha, 0.0f);
    EXPECT_FALSE(bar->warningIconShown);
}

TEST_F(LevelBarTest, ACancelledReplayLetsTheClockRunOnWithoutASecondDeposit) {
    LifeSystem::totalLives(4);
    TimedLevel(30);
    FirstPick();
    Seconds(5);
    ASSERT_EQ(DataManager::data.lives, 3);
    bar->Replay();
    Seconds(3);
    EXPECT_EQ(bar->time(), 25) << "stopped while the retry popup asks";
    // Must come before the resumed clock is expected to move, since seconds are taken only in
    // Play.
    GameManager::state = GameState::Play;  // the popup closed without a retry
    // Unlike StartCountTime, this continues from the 25 seconds left and takes no deposit, so
    // cancelling a replay costs the player no extra life.
    bar->ResumeCountTime();
    EXPECT_TRUE(bar->IsCounting());
    Seconds(2);
    EXPECT_EQ(bar->time(), 23);
    EXPECT_EQ(DataManager::data.lives, 3) << "the deposit was taken once";
    bar->ResumeCountTime();
    EXPECT_EQ(DataManager::data.lives, 3) << "nothing to resume twice";
}

TEST_F(LevelBarTest, ReplayWithoutLimitsRunsTheReplayBehindTheCover) {
    GameManager* gm = testing::Make<GameManager>("GameManager");
    // The replay reaches the bar through the manager, so the link is needed for the level text to
    // change.
    gm->topUI = bar;
    ASSERT_EQ(GameManager::Instance(), gm);
    bar->ConfigLevel();
    DataManager::data.currentLevel = 13;  // seen only once the replay configures the bar again
    bar->Replay();
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"ChangeScene"}));
    EXPECT_EQ(GameManager::state, GameState::Idle);
    // The steps add up to one timeline: at 0.5 s the screen is covered but the old level still
    // shows, by 0.7 s the replay has run, and by 1.7 s the cover is gone and Play is back.
    Seconds(0.5f);
    EXPECT_EQ(bar->levelText, "Level 12");
    EXPECT_FLOAT_EQ(sceneChange->alpha, 1.0f) << "the screen is covered";
    Seconds(0.2f);
    EXPECT_EQ(bar->levelText, "Level 13") << "replayed while covered";
    Seconds(1.0f);
    EXPECT_EQ(GameManager::state, GameState::Play);
    EXPECT_TRUE(OpenPopupNames().empty());
    EXPECT_FLOAT_EQ(sceneChange->alpha, 0.0f);
}

}  // namespace
}  // namespace plexo
