/*
 * Judges positions and moves of a level by treating each rope as a straight segment between the
 * slot centres of its two pins. The constructor derives lookup tables from the layout once, and
 * everything that changes in play sits in the State the caller passes, so one object can serve
 * many states of the same level. A turn runs from Legal or Moves through Apply, which builds the
 * next state, to Collect, which takes away the ropes that came free. Apply does not repeat Legal's
 * checks, so the order matters. Robust stands apart: no other method here calls it, and callers
 * decide which states must pass it.
 */
#include "Rules.h"

#include <algorithm>
#include <cmath>

#include "Geometry.h"

namespace plexo::levels {

RuleDef DefaultRuleDef() { return RuleDef{}; }

// With the default reach of 2.6 a rope stretched to 3.0 is refused; 3.05 admits it and leaves a
// little room for rounding.
RuleDef TutorialRuleDef() {
    RuleDef d;
    d.reach = 3.05f;
    d.sweepMargin = 0.4f;
    return d;
}

// Keeps a reference to the layout but a copy of the margins, so the layout must outlive this
// object and its pins and ropes must not change afterwards.
Rules::Rules(const Layout& l, const RuleDef& def) : layout_(l), def_(def) {
    const auto nr = l.ropes.size();
    group_.resize(nr);
    for (std::size_t i = 0; i < nr; ++i) group_[i] = static_cast<int>(i);
    // Union of ropes through shared pins (small, so plain relabelling).
    bool changed = true;
    // Labels only ever go down, so the loop ends, and each group ends up named after its lowest
    // rope, which Collect relies on. One pass may not be enough: if pins link ropes 0-3, 1-2 and
    // 2-3, the first pass brings 3 and then 2 to label 0 but leaves 1 at 1, and the second pass
    // brings it down.
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < nr; ++i)
            for (std::size_t j = i + 1; j < nr; ++j)
                if (SharePin(static_cast<int>(i), static_cast<int>(j)) && group_[j] != group_[i]) {
                    int lo = std::min(group_[i], group_[j]);
                    group_[i] = group_[j] = lo;
                    changed = true;
                }
    }
    pinRopes_.resize(l.pins.size());
    for (std::size_t p = 0; p < l.pins.size(); ++p) pinRopes_[p] = l.RopesOfPin(static_cast<int>(p));
    blockedSlot_.assign(static_cast<std::size_t>(l.board.Columns() * l.board.Rows()), 0);
    for (const Slot& s : l.blocked) blockedSlot_[static_cast<std::size_t>(s.c + s.r * l.board.Columns())] = 1;
    for (const Slot& s : l.columns) blockedSlot_[static_cast<std::size_t>(s.c + s.r * l.board.Columns())] = 1;
    keyRope_.assign(nr, 0);
    for (int k : l.keyRopes) keyRope_[static_cast<std::size_t>(k)] = 1;
}

// Compares pin indices, not positions, so the answer holds for every state and the groups need no
// update after a move.
bool Rules::SharePin(int i, int j) const {
    const RopeDef& a = layout_.ropes[static_cast<std::size_t>(i)];
    const RopeDef& b = layout_.ropes[static_cast<std::size_t>(j)];
    return a.a == b.a || a.a == b.b || a.b == b.a || a.b == b.b;
}

// Nothing is collected here, even if a rope already lies free; that takes a call to Collect.
State Rules::Initial() const {
    State s;
    for (const PinDef& p : layout_.pins) s.pinAt.push_back(p.slot);
    s.collected.assign(layout_.ropes.size(), 0);
    s.padlockStanding = layout_.padlock.has_value();
    const std::size_t n = layout_.ropes.size();
    s.over.assign(n * n, 0);
    for (auto [upper, lower] : layout_.over)
        s.over[static_cast<std::size_t>(upper) * n + static_cast<std::size_t>(lower)] = 1;
    return s;
}

// A pin disappears with the last of its ropes. From then on it neither occupies its slot nor
// stands in the way of a drag.
bool Rules::PinShown(const State& s, int pin) const {
    for (int r : pinRopes_[static_cast<std::size_t>(pin)])
        if (!s.collected[static_cast<std::size_t>(r)]) return true;
    return false;
}

// Does not look at the collected flags; callers skip collected ropes themselves.
bool Rules::Crosses(const State& s, int i, int j) const {
    const RopeDef& a = layout_.ropes[static_cast<std::size_t>(i)];
    const RopeDef& b = layout_.ropes[static_cast<std::size_t>(j)];
    return SegmentsCross(PinPos(s, a.a), PinPos(s, a.b), PinPos(s, b.a), PinPos(s, b.b));
}

// Ropes of the same group are ignored, since they meet at pins and would otherwise block each
// other forever. The padlock counts at half of lockClear, 0.475 by default.
bool Rules::Clear(const State& s, int i) const {
    const RopeDef& a = layout_.ropes[static_cast<std::size_t>(i)];
    V2 A = PinPos(s, a.a), B = PinPos(s, a.b);
    if (s.padlockStanding && PointSegmentDistance(layout_.padlock->centre, A, B) < def_.lockClear * 0.5f) return false;
    for (std::size_t j = 0; j < layout_.ropes.size(); ++j) {
        if (static_cast<int>(j) == i || s.collected[j] || group_[j] == group_[static_cast<std::size_t>(i)]) continue;
        const RopeDef& b = layout_.ropes[j];
        if (SegmentDistance(A, B, PinPos(s, b.a), PinPos(s, b.b)) < def_.touch) return false;
    }
    return true;
}

// Each collection can free further ropes, so passes repeat until one takes nothing. A pass that
// goes on has collected at least one rope, so the loop ends.
int Rules::Collect(State& s) const {
    int total = 0;
    bool changed = true;
    const std::size_t nr = layout_.ropes.size();
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < nr; ++i) {
            // A group is collected whole, so the flag of its lowest rope speaks for all of them.
            if (s.collected[i] || group_[i] != static_cast<int>(i)) continue;  // one visit per group, at its lowest rope
            bool all = true;
            for (std::size_t j = 0; j < nr && all; ++j)
                if (group_[j] == group_[i] && !s.collected[j] && !Clear(s, static_cast<int>(j))) all = false;
            if (!all) continue;
            for (std::size_t j = 0; j < nr; ++j)
                if (group_[j] == group_[i] && !s.collected[j]) {
                    s.collected[j] = 1;
                    ++total;
                    // Later groups in this same pass already see the padlock gone; earlier ones
                    // that it blocked get their turn in the next pass.
                    if (keyRope_[j]) s.padlockStanding = false;
                }
            changed = true;
        }
    }
    return total;
}

bool Rules::AllCollected(const State& s) const {
    return std::all_of(s.collected.begin(), s.collected.end(), [](std::uint8_t c) { return c != 0; });
}

int Rules::CrossingCount(const State& s) const {
    int n = 0;
    for (std::size_t i = 0; i < layout_.ropes.size(); ++i)
        for (std::size_t j = i + 1; j < layout_.ropes.size(); ++j)
            if (!s.collected[i] && !s.collected[j] && Crosses(s, static_cast<int>(i), static_cast<int>(j))) ++n;
    return n;
}

// Stops at the first failure; why is left untouched when the state passes.
bool Rules::Robust(const State& s, const char** why) const {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    const std::size_t nr = layout_.ropes.size();
    for (std::size_t i = 0; i < nr; ++i) {
        if (s.collected[i]) continue;
        const RopeDef& a = layout_.ropes[i];
        V2 A = PinPos(s, a.a), B = PinPos(s, a.b);
        float len = Distance(A, B);
        if (len < def_.minRope - 1e-4f) return fail("rope too short");
        for (std::size_t j = i + 1; j < nr; ++j) {
            // Ropes on a common pin meet there at distance zero, so the gap and angle limits
            // cannot apply to them.
            if (s.collected[j] || SharePin(static_cast<int>(i), static_cast<int>(j))) continue;
            const RopeDef& b = layout_.ropes[j];
            V2 C = PinPos(s, b.a), D = PinPos(s, b.b);
            // A crossing must be steep and far from all four ends; without a crossing the gap must
            // reach apart. That is wider than touch: at 0.36 Clear sees no contact, yet the state
            // is refused here as too close to call.
            if (SegmentsCross(A, B, C, D)) {
                if (CrossingAngle(A, B, C, D) < def_.crossAngle) return fail("shallow crossing");
                V2 X = CrossPoint(A, B, C, D);
                for (V2 e : {A, B, C, D})
                    if (Distance(X, e) < def_.crossFromEnd) return fail("crossing next to a pin");
            } else if (SegmentDistance(A, B, C, D) < def_.apart) {
                return fail("ropes too close");
            }
        }
        for (std::size_t p = 0; p < layout_.pins.size(); ++p) {
            if (static_cast<int>(p) == a.a || static_cast<int>(p) == a.b || !PinShown(s, static_cast<int>(p))) continue;
            if (PointSegmentDistance(PinPos(s, static_cast<int>(p)), A, B) < def_.pinGap) return fail("rope over a pin");
        }
        for (const Slot& c : layout_.columns)
            if (PointSegmentDistance(layout_.board.Centre(c), A, B) < def_.columnGap) return fail("rope at a column");
        if (s.padlockStanding) {
            float d = PointSegmentDistance(layout_.padlock->centre, A, B);
            // Only the band between resting on the padlock and being well away is refused. By
            // default 0.1 passes as resting and 1.0 as away, while 0.5 fails although Clear would
            // let it go.
            if (d >= def_.lockStuck && d < def_.lockClear) return fail("rope grazes the padlock");
        }
    }
    if (s.padlockStanding)
        for (std::size_t p = 0; p < layout_.pins.size(); ++p)
            if (PinShown(s, static_cast<int>(p)) &&
                Distance(PinPos(s, static_cast<int>(p)), layout_.padlock->centre) < def_.lockPinGap)
                return fail("pin at the padlock");
    return true;
}

// Expects a valid pin index. Staying on the same slot is not a move.
bool Rules::Legal(const State& s, const Move& m) const {
    const Board& bd = layout_.board;
    const auto pin = static_cast<std::size_t>(m.pin);
    if (layout_.pins[pin].locked || !PinShown(s, m.pin) || !bd.Inside(m.to) || s.pinAt[pin] == m.to) return false;
    // The Inside test above must come first, as it keeps this index within the table.
    if (blockedSlot_[static_cast<std::size_t>(m.to.c + m.to.r * bd.Columns())]) return false;
    for (std::size_t p = 0; p < layout_.pins.size(); ++p)
        if (p != pin && s.pinAt[p] == m.to && PinShown(s, static_cast<int>(p))) return false;
    V2 from = PinPos(s, m.pin), to = bd.Centre(m.to);
    for (int r : pinRopes_[pin]) {
        if (s.collected[static_cast<std::size_t>(r)]) continue;
        const RopeDef& rd = layout_.ropes[static_cast<std::size_t>(r)];
        int other = rd.a == m.pin ? rd.b : rd.a;
        V2 fixed = PinPos(s, other);
        // Checked for every remaining rope of the pin, so a pin with several ropes can go only
        // where all of them reach.
        if (Distance(fixed, to) > def_.reach) return false;
        // The dragged rope sweeps the triangle between its fixed end and the
        // pin's way; nothing solid may stand in it.
        for (std::size_t p = 0; p < layout_.pins.size(); ++p) {
            // The far pin is a corner of the triangle and would always count as hit.
            if (p == pin || static_cast<int>(p) == other || !PinShown(s, static_cast<int>(p))) continue;
            if (InTriangle(PinPos(s, static_cast<int>(p)), fixed, from, to, def_.sweepMargin)) return false;
        }
        for (const Slot& c : layout_.columns)
            if (InTriangle(bd.Centre(c), fixed, from, to, def_.sweepMargin)) return false;
        if (s.padlockStanding && InTriangle(layout_.padlock->centre, fixed, from, to, def_.lockClear * 0.5f))
            return false;
    }
    return true;
}

// out must be a different object from s, because the old positions are still read after out has
// changed. It is also written when the result is false, so the caller must then discard it.
bool Rules::Apply(const State& s, const Move& m, State& out) const {
    out = s;
    out.pinAt[static_cast<std::size_t>(m.pin)] = m.to;
    const std::size_t n = layout_.ropes.size();
    const V2 from = PinPos(s, m.pin), to = layout_.board.Centre(m.to);
    for (int r : pinRopes_[static_cast<std::size_t>(m.pin)]) {
        if (s.collected[static_cast<std::size_t>(r)]) continue;
        for (std::size_t q = 0; q < n; ++q) {
            const int qi = static_cast<int>(q);
            if (qi == r || s.collected[q] || SharePin(r, qi)) continue;
            const RopeDef& qd = layout_.ropes[q];
            const bool before = Crosses(s, r, qi), after = Crosses(out, r, qi);
            // The lifted pin passes over the other rope: its own rope comes
            // off that rope if it lay on it, or lands on it.
            const bool passes = SegmentsCross(from, to, PinPos(s, qd.a), PinPos(s, qd.b));
            // Passing over a rope has to change whether the two cross, and nothing else may change
            // it. A crossing that appears without the pin passing over, or a pass that leaves the
            // crossing as it was, refuses the move.
            if (passes != (before != after)) return false;  // the picture would not say what happens
            if (!passes) continue;
            // Both directions of the pair in the flat table: with n = 4, r = 1 and q = 2, rq is 6
            // and qr is 9.
            const std::size_t rq = static_cast<std::size_t>(r) * n + q, qr = q * n + static_cast<std::size_t>(r);
            if (before) {
                if (out.over[qr]) return false;  // it lies under: dragging it out would drag the other rope
                out.over[rq] = 0;
            } else {
                out.over[rq] = 1;
                // Clearing the reverse entry keeps the two ropes from each lying on the other.
                out.over[qr] = 0;
            }
        }
    }
    return true;
}

// Runs by pin, then row, then column. Apply can still refuse a listed move because of the
// layering. The tutorial flag only narrows the pins; the longer reach comes from the RuleDef given
// to the constructor.
std::vector<Move> Rules::Moves(const State& s, bool tutorial) const {
    std::vector<Move> out;
    const Board& bd = layout_.board;
    for (std::size_t p = 0; p < layout_.pins.size(); ++p) {
        if (tutorial && p != 2) continue;  // the first level lets only pin 2 be picked
        for (int r = 0; r < bd.Rows(); ++r)
            for (int c = 0; c < bd.Columns(); ++c) {
                Move m{static_cast<int>(p), {c, r}};
                if (Legal(s, m)) out.push_back(m);
            }
    }
    return out;
}

}  // namespace plexo::levels
