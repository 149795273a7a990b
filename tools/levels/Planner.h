#pragma once
// Finds a short sequence of pin moves that collects every rope under the
// rules, by a beam search over the straight-segment picture.
#include <vector>

#include "Rules.h"

namespace plexo::levels {

struct PlannerDef {
    int beamWidth = 10;
    int maxDepth = 24;
};

struct Plan {
    bool found = false;
    std::vector<Move> moves;
    int ropesFreeAtStart = 0;  // collected before any move
};

// tutorial: only pin 2 may move and it goes to the tutorial slot.
Plan FindPlan(const Rules& rules, bool tutorial, const PlannerDef& def = PlannerDef{});

}  // namespace plexo::levels
