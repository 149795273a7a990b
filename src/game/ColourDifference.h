#pragma once
// How different two colours look: CIELAB (D65) from sRGB, the CIEDE2000
// difference, and how a colour appears to players with the three kinds of
// dichromacy. The rope palette and its checks are built on these.
#include <array>

#include "game/Color4.h"

namespace plexo::colour {

struct Lab {
    double L = 0, a = 0, b = 0;
};

// What a colour looks like to normal vision or to a dichromat (Machado,
// Oliveira and Fernandes 2009, severity 1, applied in linear RGB).
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<Vision, 4> kVisions{Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                                Vision::Tritanopia};
const char* VisionName(Vision v);

Lab ToLab(Color4 srgb);
Color4 Simulate(Color4 srgb, Vision v);
// CIEDE2000 with kL = kC = kH = 1.
double Ciede2000(const Lab& x, const Lab& y);
// The difference of two sRGB colours as seen with vision v.
double Difference(Color4 x, Color4 y, Vision v = Vision::Normal);

}  // namespace plexo::colour
