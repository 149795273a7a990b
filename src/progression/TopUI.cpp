/*
 * Keeps the time and moves left in a level, shows them and declares the time-out when they are
 * gone. ConfigLevel loads the limits, StartCountTime launches the countdown routine, and a move
 * count of 0 launches a separate check; both routines end in DeclareTimeOut if the game is still
 * in play. The game state steers the clock: Play lets it tick, Idle and UseItem pause it, and
 * other states end the loop.
 */
#include "progression/TopUI.h"

#include "platform/engine/Tween.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"
#include "progression/TimeText.h"

namespace plexo {

void TopUI::time(int32_t value) {
    t_ = value;
    timeText = MinutesSecondsText(value);
}

void TopUI::moves(int32_t value) {
    m_ = value;
    if (value < 0) return;
    moveText = "Moves " + std::to_string(value);
    if (value == 0) StartRoutine(CheckMoveLose());
}

void TopUI::ConfigLevel() {
    isFreezed = false;
    stoppedByReplay_ = false;
    levelText = "Level " + std::to_string(GameLinks::CurrentLevel());
    LevelLimits limits = GameLinks::Limits();
    timeBoardShown = limits.HasTimeLimit;
    if (limits.HasTimeLimit) time(limits.TimeLimit);
    movesBoardShown = limits.HasMoveCount;
    if (limits.HasMoveCount) moves(limits.MoveCount);
}

void TopUI::StartCountTime() {
    if (!GameLinks::Limits().HasTimeLimit) return;
    // Ends an earlier countdown first, so that two routines do not take seconds from the same
    // clock.
    StopCountTime();
    stoppedByReplay_ = false;
    countRoutine_ = StartRoutine(CountTime());
}

void TopUI::ResumeCountTime() {
    if (!stoppedByReplay_ || !GameLinks::Limits().HasTimeLimit) return;
    stoppedByReplay_ = false;
    StopCountTime();
    countRoutine_ = StartRoutine(CountTime(false));
}

void TopUI::StopCountTime() {
    if (countRoutine_) StopRoutine(countRoutine_);
    countRoutine_ = {};
}

bool TopUI::IsCounting() const { return countRoutine_ && engine::Routines::IsRunning(countRoutine_); }

void TopUI::GetExtraTime() {
    LevelLimits limits = GameLinks::Limits();
    const General_Config& config = GameLinks::Config();
    // Time goes first when a level has both limits, the same order isLevelStart uses.
    if (limits.HasTimeLimit)
        time(config.freeze_config.time);
    else if (limits.HasMoveCount)
        moves(config.move_config.move);
}

bool TopUI::isLevelStart() const {
    LevelLimits limits = GameLinks::Limits();
    // A level of 90 s counts as started from the first tick, when t_ is 89.
    if (limits.HasTimeLimit) return t_ < limits.TimeLimit;
    if (limits.HasMoveCount) return m_ < limits.MoveCount;
    return false;
}

void TopUI::Setting() {
    if (GameLinks::State() != GameState::Play || isFreezed) return;
    // Pauses the countdown without ending its routine; SettingPopup::CloseButton sets Play again.
    GameLinks::State(GameState::Idle);
    PopupManager::GetPopup(PopupType::Settings)->OpenPopup();
}

void TopUI::Replay() {
    if (GameLinks::State() != GameState::Play || isFreezed) return;
    // Must come before StopCountTime, which clears the handle that IsCounting looks at.
    stoppedByReplay_ = IsCounting();
    StopCountTime();
    warningShown = true;
    warningAlpha = 0.0f;
    warningIconShown = false;
    LevelLimits limits = GameLinks::Limits();
    if (limits.HasMoveCount || limits.HasTimeLimit) {
        GameLinks::State(GameState::Idle);
        PopupManager::GetPopup(PopupType::Retry)->OpenPopup();
    } else {
        PopupManager::GetPopup(PopupType::ChangeScene)->OpenWithAction([] { GameLinks::Replay(); }, GameState::Play);
    }
}

void TopUI::ScaleTimeText(float to, bool easeIn) {
    engine::Tweens::To([this] { return timeTextScale; }, [this](float v) { timeTextScale = v; }, to, pulseTime, this)
        .SetEase(easeIn ? engine::Ease::InQuad : engine::Ease::OutQuad);
}

void TopUI::FadeWarning(float to) {
    engine::Tweens::Fade([this] { return warningAlpha; }, [this](float v) { warningAlpha = v; }, to, warningFadeTime,
                         this);
}

void TopUI::DeclareTimeOut() {
    GameLinks::TimeOut();
    PopupManager::GetPopup(PopupType::TimeOut)->OpenPopup();
}

// Tells whether the countdown loop stays alive, not whether the clock ticks: in Idle and UseItem
// the loop keeps turning but takes no seconds off.
static bool CountdownHolds(GameState s) {
    return s == GameState::Idle || s == GameState::Play || s == GameState::UseItem;
}

engine::Routine TopUI::CountTime(bool takeDeposit) {
    // Without back-home mode the life is taken as a deposit when the clock
    // starts; a win gives it back.
    if (takeDeposit && !GameLinks::Config().back_home.on) LifeSystem::AddSavedLives(-1);
    warningShown = true;
    warningAlpha = 0.0f;
    warningIconShown = false;
    while (t_ > 0 && CountdownHolds(GameLinks::State())) {
        ScaleTimeText(pulseScale, false);
        if (t_ == 30 || t_ == 20 || t_ <= 10) {
            FadeWarning(1.0f);
            if (t_ <= 10) warningIconShown = true;
        }
        // One turn is two halves of 0.5 s: the text's 0.15 s scaling is over well before the half
        // ends, while the 0.5 s warning fade just fills it.
        co_await engine::Wait(0.5f);
        FadeWarning(0.0f);
        ScaleTimeText(1.0f, true);
        co_await engine::Wait(0.5f);
        // The conditions are read only at the end of a turn, so a pause that begins and ends
        // within one turn does not save that second.
        if (!isFreezed && GameLinks::LevelStarted() && GameLinks::State() == GameState::Play) time(t_ - 1);
    }
    warningShown = false;
    warningIconShown = false;
    // A rope in flight may still win the level.
    while (GameLinks::CollectingVora()) co_await engine::NextFrame();
    // The state is read again because it may have left Play during the wait; then nothing is
    // declared.
    if (GameLinks::State() == GameState::Play) DeclareTimeOut();
}

engine::Routine TopUI::CheckMoveLose() {
    // This routine's handle is not kept, so StopCountTime does not end it; the state check after
    // the waits decides whether the loss still stands.
    co_await engine::Wait(0.5f);
    while (GameLinks::CollectingVora()) co_await engine::NextFrame();
    if (GameLinks::State() == GameState::Play) DeclareTimeOut();
}

}  // namespace plexo
