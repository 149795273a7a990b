#pragma once

namespace plexo {

// A renderer colour (r, g, b, a in 0..1).
struct Color4 {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4&) const = default;
};

}  // namespace plexo
