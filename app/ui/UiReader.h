#pragma once
// Reads the retained UI tree (every canvas of the loaded scenes) into the
// draw list, in window pixels: images as icons or rounded panels (by sprite
// name), texts with their colour tags, canvas-group alpha, fills and the
// nodes' scale (a popup growing in). It only reads.
#include "app/render/DrawList.h"

namespace plexo::app {

void ReadUi(int width, int height, UiDraw* out);

}  // namespace plexo::app
