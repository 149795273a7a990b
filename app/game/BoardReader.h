#pragma once
// Reads the gameplay objects into the draw list: the camera, the board plane,
// slots and their marks, pins, ropes through their solver particles, the
// padlock, the key, columns, the scissors and the tutorial hand. It only
// reads; no rule of the game runs here.
#include "app/render/DrawList.h"

namespace plexo {
class GameManager;
class ScissorsCut;
}  // namespace plexo

namespace plexo::app {

// Null members are found in the running scene (the game manager's singleton,
// the first active scissors).
struct BoardObjects {
    GameManager* game = nullptr;
    ScissorsCut* scissors = nullptr;
};

void ReadBoard(const BoardObjects& objects, int width, int height, BoardDraw* out);

}  // namespace plexo::app
