/*
 * Runs the refill of lives, both live and after an absence. Countdown ticks the record's
 * remainsTime once a second, while CalculateLife turns the gap since lastTime into lives and a new
 * remaining time through Compute. Losing focus stamps lastTime, and Start and regaining focus read
 * it. Lives are set before the time, because the time setter picks "Max" from the current count.
 */
#include "progression/LifeProcess.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/DateTime.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "progression/TimeText.h"

namespace plexo {

LifeProcess::CatchUp LifeProcess::Compute(double elapsed, int32_t lifeTime, int32_t remainsTime) {
    // A clock moved back gives nothing; the countdown goes on from where it was.
    if (elapsed < 0 || lifeTime <= 0) return {0, remainsTime};
    const double L = lifeTime;
    // Capped at a million, since converting a double too large for int32_t is undefined.
    const auto q = static_cast<int32_t>(std::min(elapsed / L, 1e6));
    const auto b = static_cast<int32_t>(std::fmod(elapsed, L));
    // With a period of 1800 and 600 left, 4000 seconds give q = 2 and b = 400: two lives, 200
    // left. After 4500, b = 900 passes the 600, so a third life is due and 1800 - 300 = 1500
    // remain.
    if (b < remainsTime) return {q, remainsTime - b};
    // b and remainsTime are both below lifeTime for a checked record; the
    // 64-bit form keeps any other pair from overflowing.
    const int64_t next = int64_t{lifeTime} - (int64_t{b} - int64_t{remainsTime});
    return {q + 1, static_cast<int32_t>(std::clamp<int64_t>(next, 0, lifeTime))};
}

int32_t LifeProcess::time() const { return DataManager::data.remainsTime; }

void LifeProcess::time(int32_t v) {
    DataManager::data.remainsTime = v;
    timeText = LifeSystem::totalLives() >= LifeSystem::maxLives ? "Max" : MinutesSecondsText(v);
    time_NoHeartLeft_text = MinutesSecondsText(v);
}

LifeProcess::~LifeProcess() {
    if (lifeSub_) LifeSystem::onLifeChange.Remove(lifeSub_);
}

void LifeProcess::Start() {
    // A second Start would run two countdowns and tick twice as fast.
    if (started_) return;
    started_ = true;
    if (DataManager::data.lives >= LifeSystem::maxLives)
        time(DataManager::data.lifeTime);
    else
        CalculateLife();
    lifeSub_ = LifeSystem::onLifeChange.Add([this](int32_t v) { OnLifeChange(v); });
    OnLifeChange(LifeSystem::totalLives());
    StartRoutine(Countdown());
}

engine::Routine LifeProcess::Countdown() {
    for (;;) {
        if (LifeSystem::totalLives() >= LifeSystem::maxLives) {
            time(DataManager::data.lifeTime);
        } else if (time() <= 0) {
            LifeSystem::totalLives(LifeSystem::totalLives() + 1);
            time(DataManager::data.lifeTime);
        } else {
            time(time() - 1);
        }
        co_await engine::Wait(1.0f);
    }
}

void LifeProcess::CalculateLife() {
    const int64_t last = DataManager::data.lastTime;
    if (last == 0) {
        // No time was stamped yet, so nothing is gained; setting the time to itself refreshes the
        // labels.
        time(time());
        return;
    }
    const double elapsed = engine::DateTime::Now() - engine::DateTime::FromBinary(last);
    const CatchUp c = Compute(elapsed, DataManager::data.lifeTime, DataManager::data.remainsTime);
    LifeSystem::totalLives(LifeSystem::totalLives() + c.gained);
    time(c.time);
}

void LifeProcess::OnApplicationFocus(bool focus) {
    if (!focus) {
        DataManager::data.lastTime = engine::DateTime::Now().ToBinary();
        return;
    }
    if (DataManager::data.lives < LifeSystem::maxLives)
        CalculateLife();
    else
        time(DataManager::data.lifeTime);
}

void LifeProcess::OnLifeChange(int32_t lives) { livesText = std::to_string(lives); }

}  // namespace plexo
