/*
 * Checks a script's form before any of it runs: each line loses its comment, is split into words,
 * and is compared with a table giving the command's argument counts and how many must be numbers.
 * Lines that pass are appended in script order with their source line number. The first bad line
 * stops the parse, and the lines accepted before it stay in the output.
 */
#include "app/core/WindowScript.h"

#include <charconv>
#include <sstream>

namespace plexo::app {
namespace {

struct Shape {
    const char* name;
    int minArgs, maxArgs;
    int numeric;  // how many leading arguments must be numbers
};

// A new command needs a row here to be accepted. Only leading arguments can be marked numeric; the
// optional seconds of wait-popup come second, so ParseWindowScript checks them apart.
const Shape kCommands[] = {
    {"frames", 1, 1, 1},      {"wait", 1, 1, 1},        {"press", 2, 2, 2},      {"move", 2, 2, 2},
    {"release", 0, 0, 0},     {"press-pin", 1, 1, 1},     {"click", 1, 2, 0},       {"play", 1, 1, 1},       {"move-pin", 3, 3, 3},
    {"wait-popup", 1, 2, 0},  {"expect-popup", 1, 1, 0}, {"screenshot", 1, 1, 0}, {"quit", 0, 0, 0},
    {"exit", 0, 0, 0},        {"expect", 3, 3, 0},
};

// The whole word must be used up: "-5" and "1e3" pass, "+5" and "5s" do not.
bool IsNumber(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool ParseWindowScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The cut is made at the first #, even inside a word, so no argument can contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        ScriptLine line{number, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        // Skipped lines were already counted, so later messages still give the right line.
        if (line.words.empty()) continue;
        const Shape* shape = nullptr;
        for (const auto& c : kCommands) {
            if (line.words[0] == c.name) shape = &c;
        }
        int args = int(line.words.size()) - 1;
        if (!shape) {
            *error = "line " + std::to_string(number) + ": unknown command \"" + line.words[0] + "\"";
            return false;
        }
        if (args < shape->minArgs || args > shape->maxArgs) {
            *error = "line " + std::to_string(number) + ": " + shape->name + " takes " + std::to_string(shape->minArgs) +
                     (shape->maxArgs != shape->minArgs ? " to " + std::to_string(shape->maxArgs) : "") + " argument(s)";
            return false;
        }
        for (int i = 1; i <= shape->numeric; ++i) {
            if (!IsNumber(line.words[size_t(i)])) {
                *error = "line " + std::to_string(number) + ": \"" + line.words[size_t(i)] + "\" is not a number";
                return false;
            }
        }
        if (line.words[0] == "wait-popup" && args == 2 && !IsNumber(line.words[2])) {
            *error = "line " + std::to_string(number) + ": \"" + line.words[2] + "\" is not a number of seconds";
            return false;
        }
        lines->push_back(std::move(line));
    }
    return true;
}

}  // namespace plexo::app
