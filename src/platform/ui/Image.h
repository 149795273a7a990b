#pragma once
#include <optional>
#include <string>

#include "platform/engine/Math.h"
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

    // Sizes the element to its sprite's native size (canvas units; the anchors
    // close onto anchorMin), when the sprite has one. Otherwise nothing
    // changes and the answer is false.
    bool SetNativeSize();

    // The sprites' native sizes, given by the scene (we ship no bitmaps, so the
    // size a sprite was drawn at is a scene value).
    static void SetSpriteSize(const std::string& sprite, engine::Vec2 size);
    static std::optional<engine::Vec2> SpriteSize(const std::string& sprite);
    static void ClearSpriteSizes();
};

}  // namespace plexo::ui
