#include "progression/LevelZone.h"

#include <limits>

#include "progression/GameLinks.h"

namespace plexo {

void LevelUnit::ConfigLevel(int32_t level, const std::string& iconSprite, float posY) {
    number = std::to_string(level);
    icon = iconSprite;
    anchoredPosition = {0.0f, posY};
}

void LevelZone::Build() {
    if (!levelUnits.empty()) return;
    for (int i = 0; i < kVoraPieces; ++i) voraPieces.push_back({0.0f, i * dis_vora - 600.0f});
    levelUnits.resize(kMarkers);
}

void LevelZone::OnEnable() {
    Build();
    Refresh();
}

void LevelZone::Refresh() {
    Build();
    const int32_t current = GameLinks::CurrentLevel();
    for (int i = 0; i < kMarkers; ++i) {
        // In 64 bits: the record's level is checked at load, but the map must
        // not overflow whatever it holds.
        const int64_t level = int64_t{current} + i;
        // Markers below level 1 (or past what a level number can be) keep what they showed.
        if (level < 1 || level > std::numeric_limits<int32_t>::max()) continue;
        levelUnits[i].ConfigLevel(static_cast<int32_t>(level), levelSprites[i == 0 ? 1 : 0], i * 300.0f - 700.0f);
    }
}

}  // namespace plexo
