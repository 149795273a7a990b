#pragma once
// What a sprite name looks like. The UI tree names sprites ("heart_frame",
// "button_green", "popup_bg"…); we ship no bitmaps, so each name maps to a
// rounded panel, a Font Awesome icon, or both (a button face with its icon).
// The sprite's own colour is multiplied by the image's colour, as a tinted
// bitmap would be. Names not in the table are read by their words; see
// docs/frontend.md.
#include <cstdint>
#include <string>

#include "app/render/DrawList.h"

namespace plexo::app {

enum class SpriteShape {
    Box,        // a plain rectangle (no sprite, full-screen backgrounds)
    Panel,      // rounded rectangle
    Frame,      // only a border, the inside left clear
    Icon,       // a glyph fitted into the rect
    PanelIcon,  // a rounded face with a glyph centred on it
    PillIcon,   // a pill with a glyph at its left end (counters: hearts, coins, time)
};

struct SpriteLook {
    SpriteShape shape = SpriteShape::Box;
    uint32_t glyph = 0;
    float cornerRadius = 0;          // fraction of the shorter side (0.5 = pill or circle)
    Rgba base{1, 1, 1, 1};           // the sprite's own colour
    Rgba glyphColor{1, 1, 1, 1};     // PanelIcon / PillIcon: the glyph's colour
    bool outline = false;            // a light inner border (dialog cards)
    Rgba outlineColor{0.80f, 0.76f, 0.98f, 1};
    std::string label;               // a picture of words ("Time out!"): drawn as that text on the sprite
};

SpriteLook LookUpSprite(const std::string& name);

}  // namespace plexo::app
