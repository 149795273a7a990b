#include "game/VoraColors.h"

namespace plexo {

namespace {
constexpr Color4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
}  // namespace

// Twelve hues far enough apart to tell tangled ropes apart; each warning
// colour is its rope's colour pushed toward a hot red.
VoraColors::VoraColors()
    : colors{Rgb(234, 67, 53),  Rgb(52, 120, 246), Rgb(251, 188, 5),  Rgb(52, 168, 83),
             Rgb(171, 71, 188), Rgb(255, 112, 67), Rgb(0, 172, 193),  Rgb(236, 64, 122),
             Rgb(124, 179, 66), Rgb(121, 85, 72),  Rgb(92, 107, 192), Rgb(38, 50, 56)},
      warning_colors{Rgb(255, 23, 23),  Rgb(200, 40, 90), Rgb(255, 90, 20), Rgb(220, 60, 40),
                     Rgb(230, 30, 90),  Rgb(255, 40, 20), Rgb(230, 50, 70), Rgb(255, 20, 60),
                     Rgb(230, 70, 30),  Rgb(210, 30, 30), Rgb(220, 40, 80), Rgb(200, 20, 20)} {}

}  // namespace plexo
