#pragma once
// The colour-blind option: marks on pins and ropes. Kept in the stored
// settings beside the player record under its own key, so records saved
// before the option existed load unchanged, with the marks off.
#include <string_view>

namespace plexo {

class ColourMarksSetting {
public:
    static constexpr std::string_view key = "colourMarks";
    static bool on();
    // Stores the choice and flushes it at once: a setting the player just
    // changed survives the app being killed.
    static void on(bool value);
};

}  // namespace plexo
