/*
 * Builds one mesh holding the marks of a frame's pins and ropes. ColourMarkMesh walks the pins
 * first, then measures each rope and spaces marks along it. For both it hands AddColourMark a
 * local frame, a size and an ink picked from the colour underneath. AddColourMark makes its shapes
 * from thin bars and flat rings or discs in that frame, so the caller alone decides place and
 * heading. Nothing is kept between calls.
 */
#include "app/render/ColourMarks.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "game/ColourMarks.h"

namespace plexo::app {
namespace {

glm::mat4 Tr(float x, float y, float z) { return glm::translate(glm::mat4(1), glm::vec3(x, y, z)); }
glm::mat4 RotY(float rad) { return glm::rotate(glm::mat4(1), rad, glm::vec3(0, 1, 0)); }
glm::mat4 Sc(float x, float y, float z) { return glm::scale(glm::mat4(1), glm::vec3(x, y, z)); }

constexpr float kQuarter = 1.5707964f;

// Pin heads: the dome's top (kColourMarkPinTop), where the head's little white ring sits.
constexpr float kPinBacking = 0.17f;  // a disc in the pin's colour over that ring
constexpr float kPinMark = 0.25f;
// Ropes: a mark every so far along, none under the pins at the ends.
constexpr float kRopeMarkEvery = 0.8f;
constexpr float kRopeClearOfEnds = 0.35f;
constexpr float kRopeMark = 0.21f;

}  // namespace

glm::vec4 ColourMarkInk(Rgba c) {
    // Weighted brightness, with alpha ignored: pure green gives 0.7152 and takes the dark ink,
    // pure red gives 0.2126 and takes white.
    const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    return luma > 0.45f ? glm::vec4{0.13f, 0.12f, 0.20f, 1} : glm::vec4{1, 1, 1, 1};
}

bool ColourMarkInkedAtCentre(int mark) {
    switch (static_cast<ColourMark>(mark)) {
        case ColourMark::Ring:
        case ColourMark::TwoDots:
        case ColourMark::ThreeDots:
        case ColourMark::Hexagon: return false;
        // The remaining marks reach their centre. The range test makes -1 or a number past the
        // last mark answer false.
        default: return mark >= 0 && mark < kColourMarkCount;
    }
}

void AddColourMark(MeshData& m, const glm::mat4& at, int mark, float size, glm::vec4 c) {
    const float s = size / 2;
    const float flat = 0.006f;
    auto bar = [&](float angle, float length, float width) {
        AddBox(m, at * RotY(angle) * Tr(0, flat / 2, 0), {length, flat, width}, c);
    };
    auto dot = [&](float x, float z, float r) { AddAnnulus(m, at * Tr(x, 0, z), 0, r, 16, c); };
    // There is no default case, so a number that matches no mark adds no geometry.
    switch (static_cast<ColourMark>(mark)) {
        case ColourMark::Dot: dot(0, 0, 0.55f * s); break;
        case ColourMark::Ring: AddAnnulus(m, at, 0.6f * s, s, 24, c); break;
        // Few segments turn a disc into a polygon: four make a square, which an eighth of a turn
        // sets apart from the diamond below.
        case ColourMark::Square: AddAnnulus(m, at * RotY(kQuarter / 2), 0, 1.05f * s, 4, c); break;
        case ColourMark::Diamond: AddAnnulus(m, at * Sc(1.1f, 1, 0.6f), 0, s, 4, c); break;
        case ColourMark::Triangle: AddAnnulus(m, at * Tr(-0.1f * s, 0, 0), 0, 1.1f * s, 3, c); break;
        case ColourMark::Plus:
            bar(0, 2 * s, 0.5f * s);
            bar(kQuarter, 2 * s, 0.5f * s);
            break;
        case ColourMark::Cross:
            bar(kQuarter / 2, 2 * s, 0.45f * s);
            bar(-kQuarter / 2, 2 * s, 0.45f * s);
            break;
        // The quarter turn lays the long side along local z. A rope runs along local x, so the bar
        // crosses it instead of blending into its length.
        case ColourMark::Bar: bar(kQuarter, 2 * s, 0.6f * s); break;
        case ColourMark::TwoDots:
            dot(-0.55f * s, 0, 0.42f * s);
            dot(0.55f * s, 0, 0.42f * s);
            break;
        case ColourMark::ThreeDots:
            for (int i = 0; i < 3; ++i) {
                // Four quarters are a full turn, so the dots sit at 0, 120 and 240 degrees.
                const float a = 4 * kQuarter * float(i) / 3;
                dot(0.6f * s * std::cos(a), 0.6f * s * std::sin(a), 0.34f * s);
            }
            break;
        case ColourMark::Star:  // an asterisk: three thin bars, six points
            // A bar looks the same after half a turn, so steps of 60 degrees are enough: 90, 150
            // and 210 give six even points.
            for (int i = 0; i < 3; ++i) bar(4 * kQuarter * float(i) / 6 + kQuarter, 2.1f * s, 0.32f * s);
            break;
        case ColourMark::Hexagon: AddAnnulus(m, at, 0.5f * s, s, 6, c); break;
    }
}

MeshData ColourMarkMesh(const BoardDraw& b) {
    MeshData m;
    for (const PinDraw& p : b.pins) {
        // A locked pin shows no mark even when it carries one.
        if (p.mark < 0 || p.locked) continue;
        const glm::mat4 top = p.world * Tr(0, kColourMarkPinTop, 0);
        AddAnnulus(m, top, 0, kPinBacking, 24, {p.color.r, p.color.g, p.color.b, 1});
        // The small lift keeps the mark from sharing a plane with the backing disc, where the two
        // would flicker.
        AddColourMark(m, top * Tr(0, 0.004f, 0), p.mark, kPinMark, ColourMarkInk(p.color));
    }
    for (const RopeDraw& r : b.ropes) {
        if (r.mark < 0 || r.points.size() < 2) continue;
        float length = 0;
        for (size_t i = 1; i < r.points.size(); ++i) length += glm::distance(r.points[i - 1], r.points[i]);
        const float room = length - 2 * kRopeClearOfEnds;
        // Ropes shorter than both end margins together, 0.7, get no mark.
        if (room < 0) continue;
        // For a length of 3, room is 2.3 and 2.3 / 0.8 truncates to 2, so there are 3 marks. The
        // first falls at 0.7, the others at 1.5 and 2.3, which leaves 0.7 at the far end too.
        const int count = 1 + int(room / kRopeMarkEvery);
        // Evenly spaced, centred on the rope.
        const float first = kRopeClearOfEnds + (room - float(count - 1) * kRopeMarkEvery) / 2;
        float walked = 0;
        int placed = 0;
        for (size_t i = 1; i < r.points.size() && placed < count; ++i) {
            const glm::vec3 a = r.points[i - 1], d = r.points[i] - a;
            const float span = glm::length(d);
            // One long segment may hold several marks and a short one none, so placed carries on
            // across segments while walked holds the length before this one.
            while (placed < count && first + float(placed) * kRopeMarkEvery <= walked + span) {
                // Repeated points give a span of zero, and the test avoids dividing by it.
                const float t = span > 0 ? (first + float(placed) * kRopeMarkEvery - walked) / span : 0;
                const glm::vec3 at = a + d * t + glm::vec3(0, r.radius + 0.004f, 0);
                // Turning about y by an angle takes local x to (cos, 0, -sin), hence the minus: a
                // segment along +z gives -90 degrees. Height is left out, so marks stay level on a
                // sloping rope.
                const float angle = std::atan2(-d.z, d.x);
                AddColourMark(m, Tr(at.x, at.y, at.z) * RotY(angle), r.mark, kRopeMark, ColourMarkInk(r.color));
                ++placed;
            }
            walked += span;
        }
    }
    FixWinding(m);
    return m;
}

}  // namespace plexo::app
