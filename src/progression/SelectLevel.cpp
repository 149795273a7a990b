/*
 * Turns typed text into a level number and starts that level. Edits arrive through OnInputChanged,
 * and the stored text is parsed only when PlayButton is pressed. Zero stands for a refused text,
 * which works because playable levels start at 1.
 */
#include "progression/SelectLevel.h"

#include <charconv>
#include <string_view>

#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "progression/GameLinks.h"

namespace plexo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int32_t SelectLevel::ParseLevel(const std::string& text) {
    std::string_view t(text);
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    // from_chars takes a '-' but not a '+'; a sign must be followed by a digit.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '-' || t.front() == '+') return 0;
    }
    if (t.empty()) return 0;
    int32_t v = 0;
    const char* end = t.data() + t.size();
    const auto r = std::from_chars(t.data(), end, v);
    // A number too large for 32 bits sets ec, and "12a" stops before the 'a', leaving ptr short of
    // end; both are refused.
    if (r.ec != std::errc() || r.ptr != end) return 0;
    if (v < 1 || v > GlobalValues::maxLevel) return 0;
    return v;
}

void SelectLevel::OpenPopup() {
    // A testers' tool: a player's build never opens it.
    if (!GameLinks::TestSwitch()) return;
    message.clear();
    BasePopup::OpenPopup();
}

void SelectLevel::OnInputChanged(const std::string& text) {
    level_InputField = text;
    message.clear();
}

void SelectLevel::PlayButton() {
    const int32_t level = ParseLevel(level_InputField);
    if (level == 0) {
        message = kBadInputMessage;
        return;
    }
    message.clear();
    // OpenGameplay takes no level, so the number is set first.
    LevelManager::currentLevel(level);
    GameLinks::OpenGameplay();
    ClosePopup();
}

}  // namespace plexo
