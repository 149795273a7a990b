#pragma once
// What a sprite name looks like. The UI tree names sprites ("heart",
// "btn_green", "popup_bg"…); we draw no bitmaps, so each name maps to either
// a Font Awesome icon or a rounded panel. The rules read the name's words, so
// the screens can name sprites naturally: see docs/frontend.md for the words.
#include <cstdint>
#include <string>

namespace plexo::app {

struct SpriteLook {
    bool icon = false;
    uint32_t glyph = 0;     // when icon
    float cornerRadius = 0; // panels: fraction of the shorter side (0.5 = pill or circle)
    bool outline = false;   // panels: a light inner border (frames, slots of a bar)
};

SpriteLook LookUpSprite(const std::string& name);

}  // namespace plexo::app
