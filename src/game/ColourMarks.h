#pragma once
// The marks the colour-blind option adds to pins and ropes: one shape per
// rope colour slot, so ropes can be told apart without their colours.
#include <array>
#include <cstdint>

namespace plexo {

enum class ColourMark : std::uint8_t {
    Dot,
    Ring,
    Square,
    Diamond,
    Triangle,
    Plus,
    Cross,
    Bar,
    TwoDots,
    ThreeDots,
    Star,
    Hexagon,
};

inline constexpr std::array<ColourMark, 12> kColourMarks{
    ColourMark::Dot,  ColourMark::Ring,  ColourMark::Square,  ColourMark::Diamond,   ColourMark::Triangle, ColourMark::Plus,
    ColourMark::Cross, ColourMark::Bar, ColourMark::TwoDots, ColourMark::ThreeDots, ColourMark::Star,     ColourMark::Hexagon,
};

// The mark of palette slot `index` (a VoraColors index, 0..11).
inline constexpr ColourMark ColourMarkOf(int index) {
    return kColourMarks[static_cast<std::size_t>(((index % 12) + 12) % 12)];
}

}  // namespace plexo
