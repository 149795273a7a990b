#include "progression/SelectLevel.h"

#include <charconv>

#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "progression/GameLinks.h"

namespace plexo {

int32_t SelectLevel::ParseLevel(const std::string& text) {
    int32_t v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || text.empty()) return 0;
    if (v < 1 || v > GlobalValues::maxLevel) return 0;
    return v;
}

void SelectLevel::PlayButton() {
    const int32_t level = ParseLevel(level_InputField);
    if (level == 0) return;
    LevelManager::currentLevel(level);
    GameLinks::OpenGameplay();
    ClosePopup();
}

}  // namespace plexo
