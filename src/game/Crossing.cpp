/*
 * Tests two segments by solving for the crossing's position along each, r on AB and s on CD, with
 * end points included.
 */
#include "game/Crossing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plexo {

bool ApproximatelyZero(float x) {
    float ax = std::fabs(x);
    return ax < std::max(1e-6f * ax, std::numeric_limits<float>::denorm_min() * 8.0f);
}

bool SegmentSegmentIntersection(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d) {
    float n = (a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y);
    // n is zero when a lies on the line through CD, so a swipe starting exactly there is no hit.
    if (ApproximatelyZero(n)) return false;
    float den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    if (ApproximatelyZero(den)) return false;
    float r = n / den;
    if (r < 0.0f || r > 1.0f) return false;
    float s = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / den;
    return s >= 0.0f && s <= 1.0f;
}

}  // namespace plexo
