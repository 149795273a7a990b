#pragma once
// Segment tests in the board's top-down (x, z) view.
#include "platform/engine/Math.h"

namespace plexo {

// Rope-against-rope crossing: strict on both segments, so touching at an end
// point does not count and parallel segments never cross.
inline bool SegmentsCrossXZ(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d) {
    float den = (b.x - a.x) * (d.z - c.z) - (b.z - a.z) * (d.x - c.x);
    float t = ((a.z - c.z) * (d.x - c.x) - (a.x - c.x) * (d.z - c.z)) / den;
    float u = ((b.x - a.x) * (a.z - c.z) - (b.z - a.z) * (a.x - c.x)) / den;
    return 0.0f < t && t < 1.0f && 0.0f < u && u < 1.0f;
}

// The engine's approximate equality with zero: in practice exact zero.
bool ApproximatelyZero(float x);

// Scissors swipe against a rope segment: AB and CD of the plane.
bool SegmentSegmentIntersection(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d);

}  // namespace plexo
