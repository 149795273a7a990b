#pragma once
// A texture drawn as it is (no sprite look), through a rectangle of texture
// coordinates: moving the rectangle scrolls the picture.
#include <string>

#include "platform/ui/Graphic.h"

namespace plexo::ui {

struct UvRect {
    float x = 0, y = 0, width = 1, height = 1;  // in texture coordinates (repeating)
    bool operator==(const UvRect&) const = default;
};

class RawImage : public Graphic {
public:
    std::string texture;  // texture name, resolved by the renderer
    UvRect uvRect;
};

}  // namespace plexo::ui
