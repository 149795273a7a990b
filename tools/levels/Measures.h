#pragma once
// What a level asks of the player, measured from its picture and its plan: the
// figures the report holds the content to (plan depth, knot size, rope spans,
// how much of the board the ropes use, repeats, colours).
#include <string>
#include <vector>

#include "Rules.h"

namespace plexo::levels {

struct LevelMeasures {
    int plan = 0;
    bool parking = false;        // a pin put down on a slot it has to leave again later
    int largestTangle = 0;       // ropes linked by crossings or contact, at the start
    int tangles = 0;             // linked groups of two ropes or more
    int spanMin = 0, spanMax = 0;
    double spanMedian = 0;       // slots from end to end along the longer axis
    double extent = 0;           // the ropes' box as a share of the board's slots
    std::vector<std::string> tangleShapes;  // one key per tangle of two ropes or more
    std::string layoutKey;       // same under shift, mirror, rotation and recolouring
    std::string ropesKey;        // the same without obstacles, locks, padlock and keys
    double colourGap = 1e9;      // smallest colour difference of two ropes that touch or cross
};

// Links between ropes at the start: crossing, closer than the solver's
// contact, or sharing a pin. links[i] lists the ropes linked to rope i.
std::vector<std::vector<int>> RopeLinks(const Layout& l);

// The colour difference (CIE76 ΔE) of the game's colours for ropes i and j.
double ColourGap(int i, int j);
// Ropes that touch or cross must be at least this far apart in colour.
constexpr double kClearColourGap = 40.0;

LevelMeasures Measure(const Layout& l, const std::vector<Move>& plan);

// Renumbers the ropes so that ropes that touch or cross wear clearly
// different colours, keeping every rope that lies on another after it (the
// ropes fall in index order). False when no order was found.
bool AssignColours(Layout& l, std::uint64_t seed);

}  // namespace plexo::levels
