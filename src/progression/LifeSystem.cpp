#include "progression/LifeSystem.h"

#include <algorithm>

#include "progression/DataManager.h"

namespace plexo {

void LifeSystem::totalLives(int32_t value) {
    value = std::clamp(value, 0, maxLives);
    // Listeners get the new count; the property still reads the old one
    // during the event.
    if (onLifeChange.HasListeners()) onLifeChange.Invoke(value);
    lives_ = value;
    DataManager::data.lives = value;
}

void LifeSystem::AddSavedLives(int32_t delta) { DataManager::data.lives += delta; }

}  // namespace plexo
