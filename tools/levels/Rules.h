#pragma once
// The game's collection rules on the straight-segment picture of a level, and
// the margins that keep that picture honest: every pair of ropes either crosses
// clearly or stays well apart, so the solver's contacts and the top-down test
// agree with what the planner predicts.
#include <cstdint>
#include <vector>

#include "Layout.h"

namespace plexo::levels {

// Tuning, board units (slots are 1.0 apart).
struct RuleDef {
    float reach = 2.6f;          // horizontal reach kept below the pin's 2.8 (the pin is lifted 0.6)
    float minRope = 0.95f;       // shortest rope span
    float touch = 0.3f;          // segments closer than this touch in the solver
    float apart = 0.44f;         // non-crossing ropes keep at least this gap
    float crossAngle = 25.0f;    // degrees: shallower crossings are ambiguous
    float crossFromEnd = 0.35f;  // a crossing keeps this far from every pin of both ropes
    float pinGap = 0.42f;        // a rope keeps this far from pins that are not its own
    float columnGap = 0.6f;      // … and from columns
    float lockStuck = 0.2f;      // a rope this close to the padlock's centre rests on it
    float lockClear = 0.95f;     // other ropes keep at least this far
    float lockPinGap = 0.6f;     // pins keep this far from the padlock's centre
    float sweepMargin = 0.42f;    // a dragged rope sweeps no foreign pin or column
};
RuleDef DefaultRuleDef();
// The first level's one move, as the tutorial hand shows it: a little further
// than the usual reach, passing a little closer to a pin.
RuleDef TutorialRuleDef();

struct State {
    std::vector<Slot> pinAt;            // per pin
    std::vector<std::uint8_t> collected;  // per rope
    bool padlockStanding = false;
    std::vector<std::uint8_t> over;       // ropes × ropes: [i * n + j] = rope i lies on rope j
    bool operator==(const State&) const = default;
};

struct Move {
    int pin = 0;
    Slot to;
};

class Rules {
public:
    explicit Rules(const Layout& layout, const RuleDef& def = DefaultRuleDef());

    State Initial() const;
    const Layout& GetLayout() const { return layout_; }
    const RuleDef& Def() const { return def_; }

    V2 PinPos(const State& s, int pin) const { return layout_.board.Centre(s.pinAt[static_cast<std::size_t>(pin)]); }
    bool PinShown(const State& s, int pin) const;
    bool Crosses(const State& s, int i, int j) const;
    // The rope would be collected now (alone; its group is checked by Collect).
    bool Clear(const State& s, int rope) const;
    // Collects every group whose ropes are all clear, until nothing changes
    // (a key rope's collection takes the padlock down). Returns ropes collected.
    int Collect(State& s) const;
    bool AllCollected(const State& s) const;
    // The picture is unambiguous (see RuleDef). why gets a short reason.
    bool Robust(const State& s, const char** why = nullptr) const;
    bool Legal(const State& s, const Move& m) const;
    // The state after the move (pin placed, layering updated, nothing
    // collected yet); false when the move would drag a rope from under another.
    bool Apply(const State& s, const Move& m, State& out) const;
    bool Over(const State& s, int i, int j) const {
        return s.over[static_cast<std::size_t>(i) * layout_.ropes.size() + static_cast<std::size_t>(j)] != 0;
    }
    // Legal moves in a fixed order.
    std::vector<Move> Moves(const State& s, bool tutorial) const;
    int CrossingCount(const State& s) const;
    int Group(int rope) const { return group_[static_cast<std::size_t>(rope)]; }

private:
    bool SharePin(int i, int j) const;
    const Layout& layout_;
    RuleDef def_;
    std::vector<int> group_;                 // per rope: group id (ropes linked by pins)
    std::vector<std::vector<int>> pinRopes_;  // per pin
    std::vector<std::uint8_t> blockedSlot_;  // per slot index c + r * columns (blocked or column)
    std::vector<std::uint8_t> keyRope_;
};

}  // namespace plexo::levels
