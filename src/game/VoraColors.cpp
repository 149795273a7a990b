#include "game/VoraColors.h"

namespace plexo {

namespace {
constexpr Color4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
}  // namespace

// The twelve rope colours were chosen by measurement: the set maximises the
// smallest CIEDE2000 difference between any two of them, seen with normal
// vision and through protanopia, deuteranopia and tritanopia simulations
// (Machado et al. 2009, full severity) - 13.4 at worst, over all four. Every
// colour also keeps at least 20 from the white board, its lavender slots and
// the backdrop, and none is lighter than L* 82, so a rope reads against the
// board under the game's lighting.
// The order matters: a small level only uses the first few slots, so each
// next colour is the one farthest from all before it (the first four stay at
// least 19 apart in every vision, the first two 41).
// The warning colour is a hot red, except on ropes it would not stand out
// from in some vision (red, olive and green ones), which glow white-hot
// instead; either way it differs from its own rope's colour by 17 or more.
VoraColors::VoraColors()
    : colors{Rgb(210, 75, 90),  Rgb(0, 0, 255),    Rgb(240, 195, 45), Rgb(45, 75, 0),
             Rgb(135, 0, 75),   Rgb(225, 75, 255), Rgb(0, 210, 150),  Rgb(105, 45, 150),
             Rgb(0, 150, 120),  Rgb(165, 150, 0),  Rgb(165, 90, 150), Rgb(60, 120, 0)},
      warning_colors{Rgb(255, 235, 190), Rgb(255, 20, 20), Rgb(255, 20, 20), Rgb(255, 235, 190),
                     Rgb(255, 20, 20),   Rgb(255, 20, 20), Rgb(255, 20, 20), Rgb(255, 20, 20),
                     Rgb(255, 20, 20),   Rgb(255, 235, 190), Rgb(255, 20, 20), Rgb(255, 235, 190)} {}

}  // namespace plexo
