#pragma once
// Board geometry shared by the board, the pins and the level checks.
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"

namespace plexo {

// Nearest integer with halves to the even neighbour (2.5 -> 2, 3.5 -> 4), in
// double precision: the board and the pins' move counting must agree on which
// slot a position belongs to.
inline std::int32_t RoundHalfEven(double v) {
    double r = std::nearbyint(v);  // the default rounding mode is to-nearest-even
    return static_cast<std::int32_t>(r);
}

// Slot (column, row) under a board position; y is ignored.
struct SlotCoord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr bool operator==(const SlotCoord&) const = default;
};

inline SlotCoord SlotUnder(engine::Vec3 p, float xOffset, float yOffset) {
    return {RoundHalfEven(static_cast<double>(p.x) + static_cast<double>(xOffset)),
            RoundHalfEven(static_cast<double>(p.z) + static_cast<double>(yOffset))};
}

// Local position of the slot (x, y).
inline engine::Vec3 SlotPosition(std::int32_t x, std::int32_t y, float xOffset, float yOffset) {
    return {static_cast<float>(x) - xOffset, 0.0f, static_cast<float>(y) - yOffset};
}

// Board size by the level's MapId.
constexpr std::int32_t BoardColumns(std::int32_t mapId) { return mapId + 3; }
constexpr std::int32_t BoardRows(std::int32_t mapId) { return mapId + 5; }
float FieldOfViewForMap(std::int32_t mapId);

}  // namespace plexo
