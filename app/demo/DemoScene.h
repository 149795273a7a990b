#pragma once
// A board made of synthetic data: slots, pins, ropes from made-up particle
// arrays, a padlock, a key, columns and a UI overlay. It needs nothing from
// the game, so the renderer can be seen, tested and measured on its own.
#include "app/render/DrawList.h"

namespace plexo::app {

struct DemoSettings {
    int mapId = 1;        // 1..5 as the level record has it: 4×6 up to 8×10 slots
    int ropes = 6;
    bool popup = false;   // a popup over the board
    bool mirrored = false;
};

// Fills frame for a window of the given pixel size at time t (seconds): the
// ropes sway a little so frames differ.
void BuildDemoFrame(const DemoSettings& s, int width, int height, float t, FrameDraw* frame);

// Where the demo puts rope i's middle particle in window pixels (for checks).
glm::vec2 DemoRopeMiddleOnScreen(const DemoSettings& s, int width, int height, int rope);

// The colour pairs ropes take, by rope id mod 12.
Rgba RopeColor(int id);
Rgba RopeWarningColor(int id);

}  // namespace plexo::app
