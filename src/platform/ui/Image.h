#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace plexo::ui {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;  // sprite name, resolved by the renderer; empty = a plain coloured box
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  // 0..1, for Filled images
    bool preserveAspect = false;
};

}  // namespace plexo::ui
