/*
 * Searches depth by depth for pin moves that clear the board, carrying a limited set of promising
 * positions from one depth to the next. Each surviving node is expanded, positions met before are
 * dropped, and the rest are ranked by score and cut to the beam width. The first position with
 * every rope collected ends the search. Because of the cut, a plan need not be the shortest, and
 * finding none does not prove that the board has no solution.
 */
#include "Planner.h"

#include <algorithm>
#include <set>

#include "Geometry.h"

namespace plexo::levels {
namespace {

struct Node {
    State state;
    std::vector<Move> path;
    long score = 0;
};

// With 2 ropes collected and 3 crossings left the score is 2000 - 120 = 1880. A moved rope
// shrinking from length 5 to 3 costs another 120, as much as three crossings.
long Score(const Rules& rules, const State& s, const Move& m, const State& before) {
    long collected = 0;
    for (auto c : s.collected) collected += c;
    // More ropes collected first, then fewer crossings left; a move that
    // leaves its rope much slacker than before is less trustworthy.
    long score = collected * 1000 - rules.CrossingCount(s) * 40;
    const Layout& l = rules.GetLayout();
    for (int r : l.RopesOfPin(m.pin)) {
        const RopeDef& rd = l.ropes[static_cast<std::size_t>(r)];
        float was = Distance(rules.PinPos(before, rd.a), rules.PinPos(before, rd.b));
        float now = Distance(rules.PinPos(s, rd.a), rules.PinPos(s, rd.b));
        if (now < was * 0.8f) score -= static_cast<long>((was - now) * 60);
    }
    return score;
}

// Packing a slot as c * 64 + r keeps slots distinct while rows stay below 64. The path is left
// out, so two routes to one position share a key.
std::vector<int> Encode(const State& s) {
    std::vector<int> k;
    for (const Slot& p : s.pinAt) k.push_back(p.c * 64 + p.r);
    for (auto c : s.collected) k.push_back(c);
    k.push_back(s.padlockStanding);
    for (auto o : s.over) k.push_back(o);
    return k;
}

}  // namespace

Plan FindPlan(const Rules& rules, bool tutorial, const PlannerDef& def) {
    Plan plan;
    State start = rules.Initial();
    plan.ropesFreeAtStart = rules.Collect(start);
    if (rules.AllCollected(start)) {
        plan.found = true;
        return plan;
    }
    std::vector<Node> beam{{start, {}, 0}};
    std::set<std::vector<int>> seen{Encode(start)};
    for (int depth = 1; depth <= def.maxDepth && !beam.empty(); ++depth) {
        std::vector<Node> next;
        for (const Node& n : beam) {
            for (const Move& m : rules.Moves(n.state, tutorial)) {
                if (tutorial && !(m.to == Slot{2, 4})) continue;
                State s;
                // Robust judges the position before Collect runs, with the ropes this move frees
                // still counted as they were.
                if (!rules.Apply(n.state, m, s) || !rules.Robust(s)) continue;
                State after = s;
                rules.Collect(after);
                auto key = Encode(after);
                // Keys stay in the set even when the beam later cuts their node, so a position is
                // kept only by the first path that reaches it.
                if (!seen.insert(key).second) continue;
                Node child{after, n.path, Score(rules, after, m, n.state)};
                child.path.push_back(m);
                if (rules.AllCollected(after)) {
                    plan.found = true;
                    plan.moves = child.path;
                    return plan;
                }
                next.push_back(std::move(child));
            }
        }
        // A stable sort keeps equal scores in the order they were generated, which makes the cut
        // repeatable.
        std::stable_sort(next.begin(), next.end(), [](const Node& a, const Node& b) { return a.score > b.score; });
        if (static_cast<int>(next.size()) > def.beamWidth) next.resize(static_cast<std::size_t>(def.beamWidth));
        beam = std::move(next);
    }
    return plan;
}

}  // namespace plexo::levels
