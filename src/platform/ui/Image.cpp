/*
 * Keeps one table of native sizes by sprite name, shared by all images and emptied through the
 * reset registry, from which an image can size its element.
 */
#include "platform/ui/Image.h"

#include <map>

#include "platform/engine/ResetRegistry.h"
#include "platform/ui/RectTransform.h"

namespace plexo::ui {
namespace {

std::map<std::string, engine::Vec2>& Sizes() {
    static std::map<std::string, engine::Vec2> sizes;
    return sizes;
}

const engine::ResetRegistry::Registration kReset{"ui sprite sizes", [] { Image::ClearSpriteSizes(); }};

}  // namespace

bool Image::SetNativeSize() {
    const auto size = SpriteSize(sprite);
    auto* rt = node() ? node()->GetBehaviour<RectTransform>() : nullptr;
    if (!size || !rt) return false;
    // A native size is a size of its own: the anchors close to one point.
    rt->anchorMax = rt->anchorMin;
    // With the anchors equal the anchor box has no extent, so sizeDelta alone is the element's
    // size.
    rt->sizeDelta = *size;
    return true;
}

void Image::SetSpriteSize(const std::string& sprite, engine::Vec2 size) { Sizes()[sprite] = size; }

std::optional<engine::Vec2> Image::SpriteSize(const std::string& sprite) {
    auto it = Sizes().find(sprite);
    if (it == Sizes().end()) return std::nullopt;
    return it->second;
}

// Until sizes are set again, SetNativeSize returns false for every sprite.
void Image::ClearSpriteSizes() { Sizes().clear(); }

}  // namespace plexo::ui
