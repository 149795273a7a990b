#pragma once
// Starting another program: always posix_spawnp with an argument list, never
// a shell, so no argument can change what runs. Standard input is empty,
// standard output is captured, standard error is discarded.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace plexo::sdk {

struct ProgramResult {
    bool started = false;  // the program could be started at all
    int exitCode = -1;     // -1 when it did not exit normally (or was stopped at the time limit)
    std::string output;    // its standard output
};

using ProgramRunner = std::function<ProgramResult(const std::vector<std::string>& argv)>;

// Runs argv[0] (looked up on PATH) and waits for it, at most `limit`; a program
// still running then is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));

// The full path of a program found on PATH (or the name itself when it
// contains a slash and is executable); empty when none.
std::string FindProgram(const std::string& name);

}  // namespace plexo::sdk
