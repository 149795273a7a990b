#pragma once
// Random boards for one file's target: obstacles first, then ropes one by one
// (preferring ones that cross what is already there), kept only when the
// straight-segment picture is unambiguous and the planner can solve it.
#include <map>
#include <optional>
#include <string>

#include "Curve.h"
#include "Planner.h"
#include "Random.h"
#include "Rules.h"

namespace plexo::levels {

struct Candidate {
    Layout layout;
    Plan plan;
};

// One try; none when this draw gave no usable board.
std::optional<Candidate> TryLayout(const FileTarget& target, Random& rng, const RuleDef& def = DefaultRuleDef());

// A board grown from another: `extra` more ropes laid across its knot, each
// on top of what is there, so the old crossings all remain. None when the
// board holds no more or no such board plans.
std::optional<Candidate> TryDeepen(const Layout& from, const FileTarget& target, Random& rng, int extra,
                                   const RuleDef& def = DefaultRuleDef());
// A board eased from another: `fewer` loose ropes taken out (none that a
// mechanic rests on), the rest where they lie (two ropes at least).
std::optional<Candidate> TryLighten(const Layout& from, const FileTarget& target, Random& rng, int fewer,
                                    const RuleDef& def = DefaultRuleDef());

// A board re-laid from another: `count` loose ropes taken out and as many
// laid across the knot again, on top (more room than adding to a full board).
std::optional<Candidate> TryRelay(const Layout& from, const FileTarget& target, Random& rng, int count,
                                  const RuleDef& def = DefaultRuleDef());

// Why draws were refused, with counts (for tuning the curve and the margins).
std::map<std::string, int>& FailCounts();
std::map<std::string, int>& RobustFailures();

// The first level: two ropes on a 4 × 6 board, solved by pin 2 onto column 2, row 4.
Layout TutorialLayout(Variant v = Variant::Base);

// Limits from the plan: moves with room to spare, time at a player's pace.
void SetLimits(Layout& l, const LevelFile& f, int solutionLength);

}  // namespace plexo::levels
