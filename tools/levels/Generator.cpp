#include "Generator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <cstdio>
#include <cstdlib>

#include "Geometry.h"
#include "Measures.h"
#include "Pipeline.h"

namespace plexo::levels {
namespace {

std::map<std::string, int>& Reasons() {
    static std::map<std::string, int> m;
    return m;
}

bool RobustNow(const Layout& l, const RuleDef& def) {
    Rules r(l, def);
    const char* why = "";
    bool ok = r.Robust(r.Initial(), &why);
    if (!ok) ++Reasons()[why];
    return ok;
}

bool SlotUsed(const Layout& l, Slot s) {
    for (const PinDef& p : l.pins)
        if (p.slot == s) return true;
    for (const Slot& b : l.blocked)
        if (b == s) return true;
    for (const Slot& c : l.columns)
        if (c == s) return true;
    return false;
}

std::optional<Slot> FreeSlot(const Layout& l, Random& rng, const RuleDef& def) {
    for (int i = 0; i < 40; ++i) {
        Slot s{rng.Range(0, l.board.Columns() - 1), rng.Range(0, l.board.Rows() - 1)};
        if (SlotUsed(l, s)) continue;
        if (l.padlock && Distance(l.board.Centre(s), l.padlock->centre) < def.lockPinGap) continue;
        return s;
    }
    return std::nullopt;
}

// A slot within reach of `from`, free, at least the shortest rope away.
std::optional<Slot> PartnerSlot(const Layout& l, Slot from, Random& rng, const RuleDef& def, bool far = false) {
    for (int i = 0; i < 30; ++i) {
        Slot s{from.c + rng.Range(-2, 2), from.r + rng.Range(-2, 2)};
        if (!l.board.Inside(s) || SlotUsed(l, s)) continue;
        if (far && std::max(std::abs(s.c - from.c), std::abs(s.r - from.r)) < 2 && i < 24) continue;
        float d = Distance(l.board.Centre(s), l.board.Centre(from));
        if (d < def.minRope || d > def.reach) continue;
        if (l.padlock && Distance(l.board.Centre(s), l.padlock->centre) < def.lockPinGap) continue;
        return s;
    }
    return std::nullopt;
}

int AddPin(Layout& l, Slot s) {
    l.pins.push_back({s, false});
    return static_cast<int>(l.pins.size()) - 1;
}

bool CrossesAny(const Layout& l, int rope) {
    Rules r(l);
    State s = r.Initial();
    for (std::size_t j = 0; j < l.ropes.size(); ++j)
        if (static_cast<int>(j) != rope && r.Crosses(s, rope, static_cast<int>(j))) return true;
    return false;
}

// A free slot within `radius` of a board point.
std::optional<Slot> SlotNear(const Layout& l, V2 p, float minRadius, float radius, Random& rng, const RuleDef& def) {
    std::vector<Slot> near;
    for (int r = 0; r < l.board.Rows(); ++r)
        for (int c = 0; c < l.board.Columns(); ++c) {
            Slot s{c, r};
            if (SlotUsed(l, s) || Distance(l.board.Centre(s), p) > radius || Distance(l.board.Centre(s), p) < minRadius) continue;
            if (l.padlock && Distance(l.board.Centre(s), l.padlock->centre) < def.lockPinGap) continue;
            near.push_back(s);
        }
    if (near.empty()) return std::nullopt;
    return near[static_cast<std::size_t>(rng.Range(0, static_cast<int>(near.size()) - 1))];
}

// Adds one rope between two new pins. With mustCross it is laid across a
// rope already there: both ends drawn around a point of that rope.
int CrossCount(const Layout& l, int rope) {
    Rules r(l);
    State s = r.Initial();
    int n = 0;
    for (std::size_t j = 0; j < l.ropes.size(); ++j)
        if (static_cast<int>(j) != rope && r.Crosses(s, rope, static_cast<int>(j))) ++n;
    return n;
}

int SpanOf(const Layout& l, const RopeDef& rd) {
    Slot a = l.pins[static_cast<std::size_t>(rd.a)].slot, b = l.pins[static_cast<std::size_t>(rd.b)].slot;
    return std::max(std::abs(a.c - b.c), std::abs(a.r - b.r)) + 1;
}

struct RopeWish {
    bool longRopes = false;  // mostly ropes over three slots
    int choices = 1;         // crossing ropes drawn; the one crossing most is kept
};

// A rope laid across the ropes from targetFrom on: every pair of free slots
// within reach whose rope would cross one of them is a candidate; a few are
// drawn at random and the robust one crossing most is kept.
bool AddRope(Layout& l, Random& rng, const RuleDef& def, bool mustCross, int targetFrom, const RopeWish& wish);

bool AddCrossingRope(Layout& l, Random& rng, const RuleDef& def, int targetFrom, const RopeWish& wish) {
    const Board& bd = l.board;
    std::vector<Slot> free;
    for (int r = 0; r < bd.Rows(); ++r)
        for (int c = 0; c < bd.Columns(); ++c) {
            Slot s{c, r};
            if (SlotUsed(l, s)) continue;
            if (l.padlock && Distance(bd.Centre(s), l.padlock->centre) < def.lockPinGap) continue;
            free.push_back(s);
        }
    struct Pair {
        Slot a, b;
    };
    // Ropes resting on the padlock are too short to be crossed clear of it.
    std::vector<std::pair<V2, V2>> targets;
    for (std::size_t q = static_cast<std::size_t>(targetFrom); q < l.ropes.size(); ++q) {
        const RopeDef& rd = l.ropes[q];
        V2 A = bd.Centre(l.pins[static_cast<std::size_t>(rd.a)].slot), B = bd.Centre(l.pins[static_cast<std::size_t>(rd.b)].slot);
        if (l.padlock && PointSegmentDistance(l.padlock->centre, A, B) < def.lockStuck) continue;
        targets.push_back({A, B});
    }
    if (targets.empty()) return AddRope(l, rng, def, false, 0, wish);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < free.size(); ++i)
        for (std::size_t j = i + 1; j < free.size(); ++j) {
            V2 A = bd.Centre(free[i]), B = bd.Centre(free[j]);
            const float d = Distance(A, B);
            if (d < def.minRope || d > def.reach) continue;
            bool crosses = false;
            for (const auto& [C, D] : targets)
                if (SegmentsCross(A, B, C, D)) crosses = true;
            if (crosses) pairs.push_back({free[i], free[j]});
        }
    std::optional<Layout> best;
    float bestScore = -1;
    int found = 0;
    for (int attempt = 0; attempt < 400 && !pairs.empty() && found < wish.choices; ++attempt) {
        const std::size_t k = static_cast<std::size_t>(rng.Range(0, static_cast<int>(pairs.size()) - 1));
        Pair p = pairs[k];
        pairs[k] = pairs.back();
        pairs.pop_back();
        if (rng.Range(0, 1)) std::swap(p.a, p.b);
        Layout t = l;
        int pa = AddPin(t, p.a), pb = AddPin(t, p.b);
        t.ropes.push_back({pa, pb});
        if (wish.longRopes && SpanOf(t, t.ropes.back()) < 3 && rng.Uniform() < 0.8) {
            ++Reasons()["short rope"];
            continue;
        }
        if (!RobustNow(t, def)) continue;
        // Crossing more ropes ties the knot tighter; reaching further spreads
        // it; a good share of chance keeps knots from growing alike wherever
        // they start.
        const float score = static_cast<float>(CrossCount(t, static_cast<int>(t.ropes.size()) - 1)) +
                            0.6f * Distance(bd.Centre(p.a), bd.Centre(p.b)) + 2.5f * static_cast<float>(rng.Uniform());
        ++found;
        if (score > bestScore) {
            bestScore = score;
            best = std::move(t);
        }
    }
    if (!best) {
        ++Reasons()["no crossing rope"];
        return false;
    }
    l = std::move(*best);
    return true;
}

bool AddRope(Layout& l, Random& rng, const RuleDef& def, bool mustCross, int targetFrom, const RopeWish& wish) {
    std::optional<Layout> best;
    int bestCrossings = -1, found = 0;
    for (int attempt = 0; attempt < 160; ++attempt) {
        if (best && found >= wish.choices) break;
        std::optional<Slot> a, b;
        if (mustCross) {
            // Ropes over the padlock are too short to be crossed clear of it.
            std::vector<int> targets;
            for (std::size_t i = static_cast<std::size_t>(targetFrom); i < l.ropes.size(); ++i) {
                const RopeDef& r = l.ropes[i];
                if (l.padlock && PointSegmentDistance(l.padlock->centre, l.board.Centre(l.pins[static_cast<std::size_t>(r.a)].slot),
                                                      l.board.Centre(l.pins[static_cast<std::size_t>(r.b)].slot)) < def.lockStuck)
                    continue;
                targets.push_back(static_cast<int>(i));
            }
            if (targets.empty()) return AddRope(l, rng, def, false, 0, wish);
            const RopeDef& q = l.ropes[static_cast<std::size_t>(targets[static_cast<std::size_t>(rng.Range(0, static_cast<int>(targets.size()) - 1))])];
            V2 A = l.board.Centre(l.pins[static_cast<std::size_t>(q.a)].slot);
            V2 B = l.board.Centre(l.pins[static_cast<std::size_t>(q.b)].slot);
            float t = 0.3f + 0.4f * static_cast<float>(rng.Uniform());
            V2 X{A.x + (B.x - A.x) * t, A.z + (B.z - A.z) * t};
            const float k = 0.6f + 0.8f * static_cast<float>(rng.Uniform());
            a = SlotNear(l, X, def.minRope / (1 + k), def.reach / (1 + k), rng, def);
            if (!a) {
                ++Reasons()["no a"];
                continue;
            }
            // The far end on the other side of X, so the new rope passes through it.
            V2 pa = l.board.Centre(*a);
            V2 Y{X.x + (X.x - pa.x) * k, X.z + (X.z - pa.z) * k};
            Slot sb{static_cast<int>(std::lround(Y.x + l.board.XOffset())),
                    static_cast<int>(std::lround(Y.z + l.board.YOffset()))};
            if (!l.board.Inside(sb) || SlotUsed(l, sb) || sb == *a) continue;
            if (l.padlock && Distance(l.board.Centre(sb), l.padlock->centre) < def.lockPinGap) continue;
            b = sb;
            float d = Distance(l.board.Centre(*a), l.board.Centre(*b));
            if (d < def.minRope || d > def.reach) {
                ++Reasons()["span"];
                continue;
            }
        } else {
            a = FreeSlot(l, rng, def);
            if (!a) continue;
            b = PartnerSlot(l, *a, rng, def, wish.longRopes);
            if (!b) continue;
            // The first rope keeps off the edge so others can be laid across it.
            auto inner = [&](Slot s) {
                return s.c > 0 && s.r > 0 && s.c < l.board.Columns() - 1 && s.r < l.board.Rows() - 1;
            };
            if (!inner(*a) || !inner(*b)) continue;
        }
        Layout t = l;
        int pa = AddPin(t, *a), pb = AddPin(t, *b);
        t.ropes.push_back({pa, pb});
        // Long ropes reach across more of the knot; a short one now and then.
        if (wish.longRopes && SpanOf(t, t.ropes.back()) < 3 && rng.Uniform() < 0.8) {
            ++Reasons()["short rope"];
            continue;
        }
        if (mustCross && !CrossesAny(t, static_cast<int>(t.ropes.size()) - 1)) {
            ++Reasons()["no cross"];
            continue;
        }
        if (!RobustNow(t, def)) continue;
        const int crossings = mustCross ? CrossCount(t, static_cast<int>(t.ropes.size()) - 1) : 0;
        ++found;
        if (crossings > bestCrossings) {
            bestCrossings = crossings;
            best = std::move(t);
        }
        if (!mustCross) break;
    }
    if (!best) return false;
    l = std::move(*best);
    return true;
}

bool AddStar(Layout& l, Random& rng, const RuleDef& def, int leaves) {
    for (int attempt = 0; attempt < 120; ++attempt) {
        auto hub = FreeSlot(l, rng, def);
        if (!hub) continue;
        Layout t = l;
        int ph = AddPin(t, *hub);
        bool ok = true;
        for (int k = 0; k < leaves && ok; ++k) {
            ok = false;
            for (int j = 0; j < 20 && !ok; ++j) {
                auto leaf = PartnerSlot(t, *hub, rng, def);
                if (!leaf) continue;
                // Leaves fan out: two ropes of one pin lying together would
                // read as one thick rope.
                bool spread = true;
                V2 h = t.board.Centre(*hub), q = t.board.Centre(*leaf);
                for (int r : t.RopesOfPin(ph)) {
                    const RopeDef& rd = t.ropes[static_cast<std::size_t>(r)];
                    V2 o = t.board.Centre(t.pins[static_cast<std::size_t>(rd.b)].slot);
                    float a1 = std::atan2(q.z - h.z, q.x - h.x), a2 = std::atan2(o.z - h.z, o.x - h.x);
                    float d = std::fabs(a1 - a2);
                    d = std::min(d, 6.2831853f - d);
                    if (d < 0.8f) spread = false;
                }
                if (!spread) continue;
                Layout u = t;
                int pl = AddPin(u, *leaf);
                u.ropes.push_back({ph, pl});
                if (!RobustNow(u, def)) continue;
                t = std::move(u);
                ok = true;
            }
        }
        if (!ok) continue;
        l = std::move(t);
        return true;
    }
    return false;
}

}  // namespace

std::map<std::string, int>& RobustFailures() { return Reasons(); }

std::map<std::string, int>& FailCounts() {
    static std::map<std::string, int> m;
    return m;
}

namespace {
std::nullopt_t Fail(const char* why) {
    ++FailCounts()[why];
    return std::nullopt;
}
}  // namespace

Layout TutorialLayout(Variant v) {
    Layout l;
    l.board.mapId = 1;
    // Every difficulty meets the same lesson on the first level (only pin 2
    // can be picked, the hand shows column 2, row 4); the variants differ in
    // where the rope it lies on runs.
    const int from = v == Variant::V0 ? 0 : v == Variant::V1 ? 1 : 1;
    const int to = v == Variant::V0 ? 4 : v == Variant::V1 ? 5 : 4;
    l.pins = {{{1, from}, false}, {{1, to}, false}, {{0, 3}, false}, {{2, 1}, false}};
    l.ropes = {{0, 1}, {2, 3}};
    return l;
}

void SetLimits(Layout& l, const LevelFile& f, int len) {
    l.hasMoveCount = l.hasTimeLimit = false;
    l.moveCount = l.timeLimit = 0;
    switch (LimitOf(f)) {
        case LimitKind::None: break;
        case LimitKind::Moves:
            l.hasMoveCount = true;
            l.moveCount = len + MoveSlack(f, len);
            break;
        case LimitKind::Time:
            // Set from a replay at a player's pace (TimeLimitFor); until then
            // a rough one at 4 s a move.
            l.hasTimeLimit = true;
            l.timeLimit = TimeLimitFor(f, 4.0 * len + 2);
            break;
    }
}

namespace {
// The last steps of every board: layering, colours, the target's checks,
// the picture's margins, no rope free at the start, and the plan.
std::optional<Candidate> Finish(Candidate c, const FileTarget& target, Random& rng, const RuleDef& def) {
    Layout& l = c.layout;
    // Later ropes fall onto earlier ones.
    l.over.clear();
    {
        Rules order(l, def);
        State s0 = order.Initial();
        for (std::size_t i = 0; i < l.ropes.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (order.Crosses(s0, static_cast<int>(i), static_cast<int>(j)))
                    l.over.push_back({static_cast<int>(i), static_cast<int>(j)});
    }
    if (!target.tutorial) {
        // Ropes that touch or cross wear clearly different colours (the
        // colour follows the rope's number).
        if (!AssignColours(l, rng.Next())) return Fail("colours");
        LevelMeasures m = Measure(l, {});
        if (target.spread && m.extent < 0.5) return Fail("ropes bunched up");
        if (target.longRopes && m.spanMedian < 3) return Fail("ropes short");
        if (target.knot && m.largestTangle < static_cast<int>(l.ropes.size()) - 1) return Fail("knot falls apart");
    }
    RuleDef ruleDef = def;
    if (target.tutorial) ruleDef = TutorialRuleDef();
    Rules rules(l, ruleDef);
    State s = rules.Initial();
    if (!rules.Robust(s)) return Fail("not robust");
    // A tangle: no rope may be free before the first move.
    for (std::size_t r = 0; r < l.ropes.size(); ++r)
        if (l.RopesOfPin(l.ropes[r].a).size() == 1 && l.RopesOfPin(l.ropes[r].b).size() == 1 &&
            rules.Clear(s, static_cast<int>(r)))
            return Fail("a rope free at the start");
    c.plan = FindPlan(rules, target.tutorial);
    if (!c.plan.found || c.plan.moves.empty() || c.plan.ropesFreeAtStart > 0) return Fail("no plan");
    return c;
}
}  // namespace

std::optional<Candidate> TryLayout(const FileTarget& target, Random& rng, const RuleDef& def) {
    Candidate c;
    Layout& l = c.layout;
    if (target.tutorial) {
        l = TutorialLayout(target.variant);
    } else {
        l.board.mapId = target.mapId;
        const Board& bd = l.board;
        int ropesLeft = target.ropes;
        if (target.mechanics & kBlockedSlots) {
            int n = target.teaches ? 3 : rng.Range(1, 2 + target.mapId / 2);
            for (int i = 0; i < n; ++i)
                if (auto s = FreeSlot(l, rng, def)) l.blocked.push_back(*s);
        }
        if (target.mechanics & kColumns) {
            int n = target.teaches ? 2 : rng.Range(1, 1 + target.mapId / 2);
            for (int i = 0; i < n; ++i) {
                auto s = FreeSlot(l, rng, def);
                // Columns stay off the board's edge so ropes can pass them on both sides.
                if (s && s->c > 0 && s->r > 0 && s->c < bd.Columns() - 1 && s->r < bd.Rows() - 1)
                    l.columns.push_back(*s);
            }
            if (l.columns.empty()) return Fail("no column off the edge");
        }
        int stuckRope = -1;
        if (target.mechanics & kPadlock) {
            Slot cell{rng.Range(0, bd.Columns() - 2), rng.Range(0, bd.Rows() - 2)};
            V2 p = bd.Centre(cell);
            l.padlock = Padlock{{p.x + 0.5f, p.z + 0.5f}, rng.Range(0, 1) ? 90.0f : 0.0f};
            // The rope that rests on the padlock runs over it corner to corner
            // of the four slots around it.
            bool placed = false;
            const int flip = rng.Range(0, 1);
            for (int k = 0; k < 2 && !placed; ++k) {
                Slot a = (k ^ flip) ? Slot{cell.c, cell.r} : Slot{cell.c + 1, cell.r};
                Slot b = (k ^ flip) ? Slot{cell.c + 1, cell.r + 1} : Slot{cell.c, cell.r + 1};
                if (SlotUsed(l, a) || SlotUsed(l, b)) continue;
                Layout t = l;
                int pa = AddPin(t, a), pb = AddPin(t, b);
                t.ropes.push_back({pa, pb});
                if (!RobustNow(t, def)) continue;
                l = std::move(t);
                placed = true;
            }
            if (!placed) return Fail("padlock rope");
            stuckRope = 0;
            --ropesLeft;
        }
        if (target.mechanics & kMultiRopePins) {
            // At least one rope of its own must cross the pin's ropes.
            int leaves = std::min(ropesLeft - 1, target.teaches ? 2 : rng.Range(2, 3));
            if (leaves < 2) return Fail("too few ropes for a many-rope pin");
            if (!AddStar(l, rng, def, leaves)) return Fail("many-rope pin");
            ropesLeft -= leaves;
        }
        if ((target.mechanics & kPadlock) && ropesLeft < 1) ropesLeft = 1;  // the key rope
        // Ropes come in small tangles spread over the board: each tangle's
        // first rope lies anywhere, the next ones across ropes of that tangle.
        // A knot: every rope laid across ropes already in it, the one that
        // crosses most of a few drawn kept.
        int clusterStart = static_cast<int>(l.ropes.size()), clusterLeft = 0;
        if (clusterStart > 0) {
            clusterStart = 0;  // the first ropes (padlock, many-rope pin) start the first tangle
            clusterLeft = target.knot ? 1 << 20 : rng.Range(1, 3);
        }
        RopeWish wish;
        wish.longRopes = target.longRopes;
        wish.choices = target.knot ? 3 : 1;
        for (int i = 0; i < ropesLeft; ++i) {
            bool cross = clusterLeft > 0 || ropesLeft - i == 1;
            if (l.ropes.empty()) cross = false;
            if (!cross) {
                clusterStart = static_cast<int>(l.ropes.size());
                clusterLeft = target.knot ? 1 << 20 : rng.Range(1, 3);
            } else {
                --clusterLeft;
            }
            const bool added = cross && target.knot ? AddCrossingRope(l, rng, def, clusterStart, wish)
                                                    : AddRope(l, rng, def, cross, cross ? clusterStart : 0, wish);
            if (!added) return Fail("rope");
        }
        if (target.mechanics & kPadlock) {
            // The key hangs on the last rope that keeps clear of the padlock.
            for (int r = static_cast<int>(l.ropes.size()) - 1; r >= 0; --r) {
                if (r == stuckRope) continue;
                const RopeDef& rd = l.ropes[static_cast<std::size_t>(r)];
                if (l.RopesOfPin(rd.a).size() > 1 || l.RopesOfPin(rd.b).size() > 1) continue;
                l.keyRopes.push_back(r);
                break;
            }
            if (l.keyRopes.empty()) return Fail("key rope");
        }
        if (target.mechanics & kLockedPins) {
            int n = target.teaches ? 1 : rng.Range(1, 1 + target.mapId / 3);
            for (int i = 0; i < n; ++i) {
                int r = rng.Range(0, static_cast<int>(l.ropes.size()) - 1);
                const RopeDef& rd = l.ropes[static_cast<std::size_t>(r)];
                if (l.RopesOfPin(rd.a).size() > 1 || l.RopesOfPin(rd.b).size() > 1) continue;
                if (l.pins[static_cast<std::size_t>(rd.a)].locked || l.pins[static_cast<std::size_t>(rd.b)].locked)
                    continue;
                l.pins[static_cast<std::size_t>(rng.Range(0, 1) ? rd.a : rd.b)].locked = true;
            }
            if (!(MechanicsOf(l) & kLockedPins)) return Fail("locked pin");
        }
        if (MechanicsOf(l) != target.mechanics) return Fail("mechanics");
    }
    return Finish(std::move(c), target, rng, def);
}

}  // namespace plexo::levels

namespace plexo::levels {

namespace {
// Takes out a rope of its own two pins, neither locked, no key, not the one
// on the padlock: every mechanic stays as it was.
bool RemoveLooseRope(Layout& l, Random& rng, const RuleDef& def, std::size_t keep) {
    std::vector<int> loose;
    for (std::size_t r = 0; r < l.ropes.size(); ++r) {
        const RopeDef& rd = l.ropes[r];
        const PinDef &a = l.pins[static_cast<std::size_t>(rd.a)], &b = l.pins[static_cast<std::size_t>(rd.b)];
        if (a.locked || b.locked || l.RopesOfPin(rd.a).size() > 1 || l.RopesOfPin(rd.b).size() > 1) continue;
        if (std::find(l.keyRopes.begin(), l.keyRopes.end(), static_cast<int>(r)) != l.keyRopes.end()) continue;
        if (l.padlock &&
            PointSegmentDistance(l.padlock->centre, l.board.Centre(a.slot), l.board.Centre(b.slot)) < def.lockClear)
            continue;
        loose.push_back(static_cast<int>(r));
    }
    if (loose.empty() || l.ropes.size() <= keep) return false;
    const int gone = loose[static_cast<std::size_t>(rng.Range(0, static_cast<int>(loose.size()) - 1))];
    const RopeDef rd = l.ropes[static_cast<std::size_t>(gone)];
    const int hiPin = std::max(rd.a, rd.b), loPin = std::min(rd.a, rd.b);
    l.pins.erase(l.pins.begin() + hiPin);
    l.pins.erase(l.pins.begin() + loPin);
    l.ropes.erase(l.ropes.begin() + gone);
    auto pin = [&](int p) { return p - (p > loPin) - (p > hiPin); };
    for (RopeDef& q : l.ropes) q = {pin(q.a), pin(q.b)};
    for (int& kr : l.keyRopes) kr -= kr > gone;
    return true;
}

Layout Unlimited(const Layout& from) {
    Layout l = from;
    l.hasMoveCount = l.hasTimeLimit = false;
    l.moveCount = l.timeLimit = 0;
    return l;
}

FileTarget AsGrown(const FileTarget& target) {
    FileTarget t = target;
    t.tutorial = false;
    t.knot = t.longRopes = false;  // as the board it came from
    return t;
}
}  // namespace

std::optional<Candidate> TryDeepen(const Layout& from, const FileTarget& target, Random& rng, int extra,
                                   const RuleDef& def) {
    Candidate c;
    Layout& l = c.layout;
    l = Unlimited(from);
    // A couple of ropes over what the curve lays on the board: the knot it
    // grows from already needs nearly all the moves it can give.
    if (static_cast<int>(l.ropes.size()) + extra > MaxRopes(l.board.mapId) + 2) return Fail("board full");
    RopeWish wish;
    wish.longRopes = target.longRopes;
    wish.choices = 3;
    // Each new rope goes across the knot as it stands and falls on top of it,
    // so every crossing the player had to undo is still there.
    for (int k = 0; k < extra; ++k)
        if (!AddCrossingRope(l, rng, def, 0, wish)) return Fail("rope");
    return Finish(std::move(c), AsGrown(target), rng, def);
}

std::optional<Candidate> TryLighten(const Layout& from, const FileTarget& target, Random& rng, int fewer,
                                    const RuleDef& def) {
    Candidate c;
    c.layout = Unlimited(from);
    const unsigned mechanics = MechanicsOf(c.layout);
    for (int k = 0; k < fewer; ++k)
        if (!RemoveLooseRope(c.layout, rng, def, 2)) return Fail("no rope to take out");
    if (MechanicsOf(c.layout) != mechanics) return Fail("mechanics");
    return Finish(std::move(c), AsGrown(target), rng, def);
}

std::optional<Candidate> TryRelay(const Layout& from, const FileTarget& target, Random& rng, int count,
                                  const RuleDef& def) {
    Candidate c;
    c.layout = Unlimited(from);
    const unsigned mechanics = MechanicsOf(c.layout);
    RopeWish wish;
    wish.longRopes = target.longRopes;
    wish.choices = 3;
    for (int k = 0; k < count; ++k)
        // Down to a single rope on the smallest boards: one goes back at once.
        if (!RemoveLooseRope(c.layout, rng, def, 1) || !AddCrossingRope(c.layout, rng, def, 0, wish)) return Fail("relay");
    if (MechanicsOf(c.layout) != mechanics) return Fail("mechanics");
    return Finish(std::move(c), AsGrown(target), rng, def);
}

}  // namespace plexo::levels
