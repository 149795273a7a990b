#pragma once
// The level bar: level number, time and moves left, the level countdown with
// its warning pulses, the time-out / out-of-moves declaration, and the
// settings and replay buttons. The countdown starts with the first pick, not
// when the level is shown, and holds while a dialog or booster overlay is up.
#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"

namespace plexo {

// Lives on a node that stays active for the whole game scene (the bar's
// visuals are shown and hidden with the gameplay view), so its routines run
// whenever the level needs them.
class TopUI : public engine::Behaviour {
public:
    static constexpr float pulseScale = 1.03f;
    static constexpr float pulseTime = 0.15f;       // seconds of the text's pulse
    static constexpr float warningFadeTime = 0.5f;  // seconds of the red flash

    // The countdown holds while frozen (booster overlays, the freeze booster).
    static inline bool isFreezed = false;

    int32_t time() const { return t_; }
    void time(int32_t value);  // shows "mm:ss"
    int32_t moves() const { return m_; }
    // Shows "Moves N" for N >= 0 (a negative count is kept, not shown);
    // exactly 0 also starts the out-of-moves check.
    void moves(int32_t value);

    // After every level load and replay.
    void ConfigLevel();
    // First pin pick of an attempt: (re)starts the countdown on a timed level.
    void StartCountTime();
    // The time-out continue: time or moves set (not added) to the configured bonus.
    void GetExtraTime();
    // Time or moves consumed since the level was configured.
    bool isLevelStart() const;
    bool IsCounting() const;
    void StopCountTime();
    // The retry popup opened by the replay button was closed without a retry:
    // the clock the replay button stopped runs on, without a second deposit.
    void ResumeCountTime();

    // Buttons.
    void Setting();
    void Replay();

    // What the bar shows.
    std::string timeText;
    std::string moveText;
    std::string levelText;
    bool timeBoardShown = false;
    bool movesBoardShown = false;
    float timeTextScale = 1.0f;
    bool warningShown = false;  // the full-screen red frame
    float warningAlpha = 0.0f;
    bool warningIconShown = false;

    static void Reset() { isFreezed = false; }

private:
    engine::Routine CountTime(bool takeDeposit = true);
    engine::Routine CheckMoveLose();
    void ScaleTimeText(float to, bool easeIn);
    void FadeWarning(float to);
    static void DeclareTimeOut();

    int32_t t_ = 0;
    int32_t m_ = 0;
    engine::RoutineHandle countRoutine_;
    bool stoppedByReplay_ = false;
};

}  // namespace plexo
