#pragma once
// The sim's own plumbing between main.cpp and Sim.cpp (not for command files).
#include <istream>
#include <string>

#include "sim/SimApi.h"

namespace plexo::sim {

// Sets up the engine for headless runs and boots the game.
void Boot(const SimOptions& options);
// Runs a script; returns the process exit code (0 ok, 1 a failed expect or command, 2 a bad script).
int RunScript(std::istream& in, const std::string& sourceName);
// Splits a line into tokens; double quotes group words ("a b"), backslash escapes inside quotes.
// Returns false (with a message) for an unterminated quote.
bool Tokenize(const std::string& line, SimArgs& out, std::string& error);

}  // namespace plexo::sim
