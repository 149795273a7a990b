#pragma once
// Something drawn in a UI tree. A graphic with raycastTarget takes pointer
// hits over its rectangle (and so blocks what lies under it).
#include <string_view>

#include "platform/engine/Behaviour.h"

namespace plexo::ui {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    // "#RRGGBB" or "#RRGGBBAA"; false (and c untouched) when malformed.
    static bool FromHex(std::string_view hex, Color& c);
};

class Graphic : public engine::Behaviour {
public:
    Color color;
    bool raycastTarget = true;

    // Alpha as drawn: the colour's alpha times every canvas group above.
    float EffectiveAlpha() const;
    // Shown: the node is active in the hierarchy and the behaviour enabled.
    bool IsShown() const { return isActiveAndEnabled(); }
};

}  // namespace plexo::ui
