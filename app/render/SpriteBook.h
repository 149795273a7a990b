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

// What a look draws beyond its shape (the reader emits the extra pieces).
enum class SpriteEffect {
    None,
    Backdrop,  // a screen's background: a gradient with soft lights
    Fade,      // the top of a screen fading into its background (what scrolls off goes into it)
    Rope,      // a piece of the map's path, drawn as the game's ropes are
    Marker,    // a map marker: a badge with a ring, a gloss and a shadow (the current one glows)
    Bar,       // a bar along the screen's bottom edge
    Card,      // a dialog: a title band across its top in `accent`
    Switch,    // a toggle's face: a track, a knob at one end, "ON" / "OFF" at the other
    Burst,     // a celebration: turning rays, a glow and sparkles
    Field,     // a text field: a light face with a border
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
    SpriteEffect effect = SpriteEffect::None;
    Rgba accent{1, 1, 1, 1};         // Card: the band; Marker: the halo; Switch: the track when on
    float band = 0;                  // Card: the title band's height, in canvas units
    bool current = false;            // Marker: the level to play now
    bool on = false;                 // Switch: which face
};

// The title band of every dialog card, in canvas units: titles and close
// buttons are laid out in it.
constexpr float kCardBand = 150.0f;
// The home screen's backdrop colours (top, bottom) for a tint; the map's fade
// ends in the same colours so it never shows as a band of its own.
Rgba BackdropTop(Rgba tint);
Rgba BackdropBottom(Rgba tint);

SpriteLook LookUpSprite(const std::string& name);

}  // namespace plexo::app
