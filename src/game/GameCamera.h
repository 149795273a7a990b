#pragma once
// The camera over the board: perspective, looking straight down from 10 units
// above the board (rotation (90, 0, 0)), so screen right is +x, screen up is
// +z, and a point 10 units in front of it lies on the board. Screen points are
// in pixels with the origin at the bottom left.
#include "game/GameObject.h"

namespace plexo {

struct Ray {
    engine::Vec3 origin;
    engine::Vec3 direction;  // unit length
};

class GameCamera : public GameObject {
public:
    float fieldOfView = 55.0f;  // vertical, degrees
    float pixelWidth = 1080.0f;
    float pixelHeight = 1920.0f;

    GameCamera();
    Ray ScreenPointToRay(engine::Vec2 screen) const;
    // screen.x, screen.y in pixels; screen.z = depth along the view direction.
    engine::Vec3 ScreenToWorldPoint(engine::Vec3 screen) const;
    engine::Vec3 WorldToScreenPoint(engine::Vec3 world) const;
};

}  // namespace plexo
