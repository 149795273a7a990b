/*
 * Serves rope colour pairs by id, wrapping ids beyond the table back into it.
 */
#pragma once
// The 12 rope colour pairs: the normal colour and the over-stretch warning.
#include <array>
#include <cstdint>

#include "game/Color4.h"

namespace plexo {

struct VoraColors {
    std::array<Color4, 12> colors;
    std::array<Color4, 12> warning_colors;

    VoraColors();
    Color4 GetVoraColor(std::int32_t id) const { return colors[Index(id)]; }
    Color4 GetVoraWarningColor(std::int32_t id) const { return warning_colors[Index(id)]; }
    // Compares normal colours exactly; -1 means not in the table.
    int IndexOf(Color4 c) const {
        for (std::size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == c) return static_cast<int>(i);
        return -1;
    }

private:
    // A remainder keeps its sign, so 12 is added: -1 gives 11, 13 gives 1.
    static std::size_t Index(std::int32_t id) { return static_cast<std::size_t>(((id % 12) + 12) % 12); }
};

}  // namespace plexo
