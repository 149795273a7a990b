#pragma once
// The content's goal file by file: which files keep the whole short of it
// (as `report` measures it) and what a new board for each must hold.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Curve.h"
#include "Pipeline.h"

namespace plexo::levels {

// What a stored file asks of a player, as the goal counts it.
struct Stored {
    bool present = false;
    int plan = 0;
    bool parking = false;
    double extent = 1;
    unsigned mechanics = 0;
};
Stored ReadStored(const LevelFile& f, const std::string& dir);

// A file to draw again: why, and what its new board must come out as.
struct Want {
    LevelFile file;
    Tweak tweak;
    int lo = 1, hi = 1 << 20;  // plan length
    bool parking = false, spread = false;
    std::string why;
    // The board to rework before fresh draws: `from` grown by up to `grow`
    // ropes (or eased by as many when negative); 0: fresh draws only.
    LevelFile from;
    int grow = 0;
};

// The highest level number of a difficulty's files (0: base, 1: _0, 2: _1).
int LastNumber(int difficulty);

// The files of difficulty d, keyed (difficulty, number) in `stored`, that
// fall short: a variant no harder than the one below, a ten without a clear
// peak or breather, ropes bunched in a corner past 200, too few parking moves
// past 200, a short plan past 50. Each with bounds that mend its own fault
// without making another.
std::vector<Want> GoalMisses(const std::map<std::pair<int, int>, Stored>& stored, int d);

// Whether a new board meets what it was drawn for.
bool Meets(const Want& w, const Stored& s);

}  // namespace plexo::levels
