/*
 * Plane geometry for segments on the board. The crossing test finds how far along each segment the
 * two lines meet; the point distance clamps a similar fraction to the segment, and both the
 * segment distance and the triangle margin build on it.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace plexo::levels {

bool SegmentsCross(V2 A, V2 B, V2 C, V2 D) {
    float den = (B.x - A.x) * (D.z - C.z) - (B.z - A.z) * (D.x - C.x);
    // Parallel segments stop here, even two that overlap on one line.
    if (den == 0.0f) return false;
    float t = ((A.z - C.z) * (D.x - C.x) - (A.x - C.x) * (D.z - C.z)) / den;
    float u = ((B.x - A.x) * (A.z - C.z) - (B.z - A.z) * (A.x - C.x)) / den;
    return t > 0 && t < 1 && u > 0 && u < 1;
}

V2 CrossPoint(V2 A, V2 B, V2 C, V2 D) {
    float den = (B.x - A.x) * (D.z - C.z) - (B.z - A.z) * (D.x - C.x);
    // From (0,0)–(4,4) and (0,4)–(4,0), den is -32 and t is 0.5, giving (2,2).
    float t = ((A.z - C.z) * (D.x - C.x) - (A.x - C.x) * (D.z - C.z)) / den;
    return {A.x + (B.x - A.x) * t, A.z + (B.z - A.z) * t};
}

float Distance(V2 a, V2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float PointSegmentDistance(V2 p, V2 a, V2 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    float l2 = dx * dx + dz * dz;
    // A segment of no length keeps t at 0, so the distance is to a.
    float t = l2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Distance(p, {a.x + dx * t, a.z + dz * t});
}

float SegmentDistance(V2 a, V2 b, V2 c, V2 d) {
    // Crossing segments can have all four end points far from the other segment, so they are
    // caught first.
    if (SegmentsCross(a, b, c, d)) return 0;
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d), PointSegmentDistance(c, a, b),
                     PointSegmentDistance(d, a, b)});
}

float CrossingAngle(V2 a, V2 b, V2 c, V2 d) {
    float ux = b.x - a.x, uz = b.z - a.z, vx = d.x - c.x, vz = d.z - c.z;
    // The absolute value makes direction irrelevant: 135 degrees comes out as 45.
    float cosv = std::fabs(ux * vx + uz * vz) / (std::hypot(ux, uz) * std::hypot(vx, vz));
    return std::acos(std::clamp(cosv, 0.0f, 1.0f)) * 57.29578f;
}

bool InTriangle(V2 p, V2 a, V2 b, V2 c, float margin) {
    auto side = [](V2 p, V2 a, V2 b) { return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x); };
    float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Without mixed signs p is inside or on an edge, whichever way the corners wind.
    if (!(neg && pos)) return true;
    return PointSegmentDistance(p, a, b) < margin || PointSegmentDistance(p, b, c) < margin ||
           PointSegmentDistance(p, c, a) < margin;
}

}  // namespace plexo::levels
