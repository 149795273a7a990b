#pragma once
// A plexo-sim style script played in the window: one command at a time, each
// game frame shown as it runs, so what a player would see can be pictured.
// The commands are the core of plexo-sim's language that a window needs:
//   frames N | wait S | press X Y | move X Y | release | press-pin ID | click NAME [ARG]
//   play LEVEL | move-pin ID COL ROW | wait-popup TYPE [SECONDS]
//   expect-popup TYPE | expect /popups contains TYPE | screenshot FILE | quit | exit
// Screen points are pixels with the origin at the bottom left, as in plexo-sim.
#include <deque>
#include <string>
#include <vector>

namespace plexo::app {

struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

// Splits a script into commands; blank lines and "#" comments are dropped.
// Returns false with the first bad line in error (unknown command, wrong
// number of arguments, a number that is not one).
bool ParseWindowScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

}  // namespace plexo::app
