#pragma once
// Top-down geometry of segments on the board (x and z only).
#include "Layout.h"

namespace plexo::levels {

// The game's crossing test: strict, touching at an end point does not count.
bool SegmentsCross(V2 a, V2 b, V2 c, V2 d);
// Where AB meets CD (call only when they cross).
V2 CrossPoint(V2 a, V2 b, V2 c, V2 d);
float PointSegmentDistance(V2 p, V2 a, V2 b);
float SegmentDistance(V2 a, V2 b, V2 c, V2 d);
float Distance(V2 a, V2 b);
// Degrees between the two lines, 0 … 90.
float CrossingAngle(V2 a, V2 b, V2 c, V2 d);
bool InTriangle(V2 p, V2 a, V2 b, V2 c, float margin);

}  // namespace plexo::levels
