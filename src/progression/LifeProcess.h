#pragma once
// The lives panel: the count, the time to the next life, the refill countdown
// (one tick a second while the panel is active) and the catch-up on time that
// passed while the app was closed or in the background.
#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "progression/Event.h"

namespace plexo {

class LifeProcess : public engine::Behaviour {
public:
    // The catch-up's arithmetic: E seconds elapsed, period L, R seconds left
    // before. Gives the lives gained and the new time to the next life.
    struct CatchUp {
        int32_t gained = 0;
        int32_t time = 0;
    };
    static CatchUp Compute(double elapsed, int32_t lifeTime, int32_t remainsTime);

    // The record's remainsTime; setting it refreshes both time labels.
    int32_t time() const;
    void time(int32_t v);

    ~LifeProcess() override;
    void Start() override;
    void OnApplicationFocus(bool focus) override;
    void OnLifeChange(int32_t lives);
    void CalculateLife();

    std::string timeText = "Max";
    std::string livesText;
    std::string time_NoHeartLeft_text;

private:
    engine::Routine Countdown();
    Event<int32_t>::Id lifeSub_ = 0;
    bool started_ = false;
};

}  // namespace plexo
