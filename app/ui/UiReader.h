#pragma once
// Reads the retained UI tree (every canvas of the loaded scenes) into the
// draw list, in window pixels: images as icons or rounded panels (by sprite
// name), texts with their colour tags, canvas-group alpha, fills and the
// nodes' scale (a popup growing in). It only reads.
#include <cstdint>
#include <functional>
#include <string>

#include "app/render/DrawList.h"

namespace plexo::app {

// A raw image's texture name as the renderer has it: a GL texture, nothing yet
// (still loading: nothing is drawn) or failed (drawn as a grey placeholder).
struct UiPicture {
    uint32_t texture = 0;
    bool topRowFirst = true;
    bool failed = false;
};
using UiPictureLookup = std::function<UiPicture(const std::string& name)>;

// Raw images are drawn through `pictures` (null: raw images are not drawn).
void ReadUi(int width, int height, UiDraw* out, const UiPictureLookup* pictures = nullptr);

}  // namespace plexo::app
