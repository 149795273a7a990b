#include "progression/LifeSystem.h"

#include <algorithm>

#include "progression/DataManager.h"
#include "services/RecordRanges.h"

namespace plexo {

void LifeSystem::totalLives(int32_t value) {
    value = std::clamp(value, 0, maxLives);
    // Listeners get the new count; the property still reads the old one
    // during the event.
    if (onLifeChange.HasListeners()) onLifeChange.Invoke(value);
    lives_ = value;
    DataManager::data.lives = value;
}

void LifeSystem::AddSavedLives(int32_t delta) {
    int32_t& saved = DataManager::data.lives;
    saved = ranges::AddSaturated(saved, delta);
}

void LifeSystem::ReturnDeposit() {
    int32_t& saved = DataManager::data.lives;
    if (saved < std::min(lives_, maxLives)) saved += 1;
}

}  // namespace plexo
