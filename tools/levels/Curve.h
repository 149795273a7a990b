#pragma once
// The difficulty curve: what each level file should hold, from its number and
// variant alone.
#include <cstdint>
#include <string>
#include <vector>

namespace plexo::levels {

// Variant of a file: none ("Level 12"), 0 ("Level 12_0"), 1 ("Level 12_1").
enum class Variant { Base = -1, V0 = 0, V1 = 1 };

struct LevelFile {
    int number = 1;
    Variant variant = Variant::Base;
    std::string Name() const;  // "Level 12_1"
    int Difficulty() const { return variant == Variant::Base ? 0 : variant == Variant::V0 ? 1 : 2; }
};

// Every file the game can load: Level 1 … 950, 1_0 … 729_0, 1_1 … 500_1.
std::vector<LevelFile> AllLevelFiles();
bool ParseLevelFileName(const std::string& name, LevelFile& out);  // "Level 12_1" (".json" allowed)

enum class LimitKind { None, Moves, Time };
LimitKind LimitOf(const LevelFile& f);

// Level numbers at which each mechanic is first met, alone.
struct Introductions {
    int blocked = 8, columns = 14, locked = 22, multi = 32, padlock = 45;
};

struct FileTarget {
    int mapId = 1;
    int ropes = 2;
    unsigned mechanics = 0;  // Mechanic bits
    bool teaches = false;    // the first level of a mechanic: that mechanic alone
    LimitKind limit = LimitKind::None;
    bool tutorial = false;   // Level 1 (every variant)
    Variant variant = Variant::Base;
    double difficulty = 0;   // the curve's value, for the picture
    int minPlan = 1;         // the planner must need at least this many moves
    int maxPlan = 0;         // … and no more than this (0: no cap), so the wave stays sharp
    bool wantParking = false;  // the plan should move a pin twice
    bool knot = false;       // every rope in one tangle (else small tangles side by side)
    bool longRopes = false;  // most ropes reach over two slots or more
    bool spread = false;     // the ropes' box covers at least half the board
    bool peak = false;       // the hardest level of its ten
    bool breather = false;   // the easiest level of its ten
};

// Where a level sits in its ten (levels 10k+1 … 10k+10): the peak and the breather.
bool IsPeak(int number);
bool IsBreather(int number);
// The plan length the curve asks of a plain level of this number and
// variant, before the ten-level wave.
double PlanTarget(int number, Variant v);

FileTarget TargetOf(const LevelFile& f, std::uint64_t seed);
int MaxRopes(int mapId);
// The ten-level wave in moves: peaks above, breathers below.
int WaveMoves(int number);

}  // namespace plexo::levels
