#pragma once
// A level as the generator and planner see it: pins on slots, ropes as pin
// pairs, the obstacles and the limits. The rope shapes themselves come from the
// game's solver; here a rope is the straight segment between its pins, which is
// what a settled rope looks like from above once its slack has fallen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plexo::levels {

struct V2 {
    float x = 0, z = 0;
};

struct Slot {
    int c = 0, r = 0;
    bool operator==(const Slot&) const = default;
};

struct Board {
    int mapId = 1;
    int Columns() const { return mapId + 3; }
    int Rows() const { return mapId + 5; }
    float XOffset() const { return (Columns() - 1) / 2.0f; }
    float YOffset() const { return (Rows() - 1) / 2.0f; }
    V2 Centre(Slot s) const { return {static_cast<float>(s.c) - XOffset(), static_cast<float>(s.r) - YOffset()}; }
    bool Inside(Slot s) const { return s.c >= 0 && s.r >= 0 && s.c < Columns() && s.r < Rows(); }
    // The blocked-slot number the level record uses: rows from the top, left to right.
    int LockIndex(Slot s) const { return (Rows() - 1 - s.r) * Columns() + s.c; }
    Slot FromLockIndex(int i) const { return {i % Columns(), Rows() - 1 - i / Columns()}; }
};

struct PinDef {
    Slot slot;
    bool locked = false;
};

struct RopeDef {
    int a = 0, b = 0;  // pin at point 0, pin at point 24
};

struct Padlock {
    V2 centre;        // board position of the clamp
    float yaw = 0;    // degrees, the clamp's rotation about y
};

struct Layout {
    Board board;
    std::vector<PinDef> pins;
    std::vector<RopeDef> ropes;
    std::vector<Slot> columns;
    std::vector<Slot> blocked;
    std::optional<Padlock> padlock;
    std::vector<int> keyRopes;
    // Crossing pairs at the start as (upper rope, lower rope): which rope lies
    // on top decides which of the two can be lifted off the other.
    std::vector<std::pair<int, int>> over;
    bool hasMoveCount = false;
    int moveCount = 0;
    bool hasTimeLimit = false;
    int timeLimit = 0;

    // Ropes ending at pin p, in rope order.
    std::vector<int> RopesOfPin(int p) const;
    // A canonical text of the puzzle (same text = same level).
    std::string Key() const;
};

// Mechanics, as bits for the report and the curve.
enum Mechanic : unsigned {
    kBlockedSlots = 1u << 0,
    kColumns = 1u << 1,
    kLockedPins = 1u << 2,
    kMultiRopePins = 1u << 3,
    kPadlock = 1u << 4,
};
unsigned MechanicsOf(const Layout& l);
std::string MechanicNames(unsigned bits);  // "blocked+columns", "" for none
// The bits of a MechanicNames text, by whole names ("blocked" is not "locked"); "none" and "" are 0.
unsigned MechanicBits(std::string_view names);

}  // namespace plexo::levels
