#pragma once
// The in-memory life count and its change event. The saved count
// (DataManager::data.lives) is a separate value: a few sites adjust only it
// (the deposit taken when a level opens or its countdown starts); the setter
// writes both.
#include <cstdint>

#include "progression/Event.h"

namespace plexo {

class LifeSystem {
public:
    static constexpr int32_t maxLives = 5;
    static inline Event<int32_t> onLifeChange;

    static int32_t totalLives() { return lives_; }
    // Clamps to 0..5, raises onLifeChange with the clamped value (listeners
    // reading totalLives() still see the old one), then stores it in memory
    // and in the record's lives.
    static void totalLives(int32_t value);

    // Adjusts only the saved count (not clamped; the next load clamps).
    static void AddSavedLives(int32_t delta);
    // The win's return of the life deposit: the saved count rises by one only
    // while a deposit is outstanding, i.e. while it is below the in-memory
    // count (the setter writes both, so nothing else puts it there). So a
    // level that took no deposit returns none, and the saved count never
    // runs above the in-memory one nor above 5.
    static void ReturnDeposit();

    static void Reset() {
        lives_ = 0;
        onLifeChange.Clear();
    }

private:
    static inline int32_t lives_ = 0;
};

}  // namespace plexo
