/*
 * Drives the engine from a script, one command per line. RunScript splits a line into tokens,
 * finds a handler by the first token and turns its result into an exit code, while handlers
 * advance the game through the frame-stepping calls. Commands, button providers, state fields and
 * options live in function-local statics, so other code can register entries before main without
 * depending on initialisation order. Boot has to come before Restart, because Restart builds the
 * game again from the options Boot stored.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>

#include "platform/engine/Application.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"
#include "sim/SimApi.h"
#include "sim/SimRuntime.h"
#include "sim/SimState.h"

namespace plexo::sim {

namespace {
struct Command {
    SimHandler handler;
    std::string help;
    bool isDefault = false;
};
// The transparent comparator lets Find search with a string_view without building a std::string.
std::map<std::string, Command, std::less<>>& Commands() {
    static std::map<std::string, Command, std::less<>> c;
    return c;
}
std::vector<std::function<std::vector<std::string>()>>& ButtonProviders() {
    static std::vector<std::function<std::vector<std::string>()>> p;
    return p;
}
std::vector<std::pair<std::string, SimState::Field>>& Fields() {
    static std::vector<std::pair<std::string, SimState::Field>> f;
    return f;
}
SimOptions& Opts() {
    static SimOptions o;
    return o;
}

const char* LevelName(engine::LogLevel l) {
    switch (l) {
        case engine::LogLevel::Info: return "info";
        case engine::LogLevel::Warning: return "warning";
        case engine::LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, which a cast can produce.
    return "info";
}

// Boot and Restart share this mapping, so a restart gets the same seed, directory and screen size
// and differs only in the restart flag.
engine::BootOptions ToBoot(const SimOptions& o, bool restart) {
    engine::BootOptions b;
    b.dataDir = o.dataDir;
    b.screenWidth = o.screenWidth;
    b.screenHeight = o.screenHeight;
    b.seed = o.seed;
    b.headless = true;
    b.restart = restart;
    return b;
}
}  // namespace

// ---------------------------------------------------------------- SimArgs

std::string SimArgs::Rest(size_t i) const {
    // Offsets point at the start of each raw token, opening quote included, so the result keeps
    // quotes and backslashes as typed. For the line `say "a b" c`, Rest(1) gives `"a b" c`, while
    // args[1] is `a b`.
    if (i >= offsets.size()) return {};
    std::string r = line.substr(offsets[i]);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.pop_back();
    return r;
}

std::optional<double> SimArgs::Number(size_t i) const {
    if (i >= args.size()) return std::nullopt;
    const std::string& s = args[i];
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole token must be used up, so "12x" is refused. from_chars also reads "inf" and "nan",
    // which is why the finite check is needed.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int64_t> SimArgs::Integer(size_t i) const {
    if (i >= args.size()) return std::nullopt;
    const std::string& s = args[i];
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "1.5" stops at the dot and is refused rather than cut to 1; a value beyond 64 bits sets ec.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

bool Tokenize(const std::string& line, SimArgs& out, std::string& error) {
    out.args.clear();
    out.offsets.clear();
    out.line = line;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        // Pushed before the token is read, so offsets and args share indexes once the call
        // succeeds. After an unterminated quote, offsets holds one entry more than args.
        out.offsets.push_back(i);
        std::string tok;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash keeps the next character as it is: `\"` gives a quote and `\n` gives
                // the letter n, not a line break.
                if (c == '\\' && i < line.size()) {
                    tok += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    tok += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        }
        // An empty pair of quotes still counts as a token. A quote is special only at a token's
        // start: `a"b` is one token, but `"a"b` gives a and then b.
        out.args.push_back(std::move(tok));
    }
    return true;
}

// ---------------------------------------------------------------- registries

void SimCommands::Register(std::string name, SimHandler handler, std::string help) {
    // Replaces any earlier entry. Together with RegisterDefault, which yields to an existing name,
    // this makes the explicit handler win whichever of the two registers first.
    Commands()[std::move(name)] = Command{std::move(handler), std::move(help), false};
}

void SimCommands::RegisterDefault(std::string name, SimHandler handler, std::string help) {
    auto& c = Commands();
    if (c.find(name) != c.end()) return;
    c[std::move(name)] = Command{std::move(handler), std::move(help), true};
}

const SimHandler* SimCommands::Find(std::string_view name) {
    auto it = Commands().find(name);
    // Map nodes do not move, so the pointer stays valid while other commands are added.
    return it == Commands().end() ? nullptr : &it->second.handler;
}

std::vector<std::pair<std::string, std::string>> SimCommands::Help() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [name, c] : Commands()) out.emplace_back(name, c.help);
    return out;
}

void SimButtons::AddProvider(std::function<std::vector<std::string>()> provider) {
    ButtonProviders().push_back(std::move(provider));
}

std::vector<std::string> SimButtons::List() {
    std::vector<std::string> out;
    for (auto& p : ButtonProviders())
        if (p)
            for (auto& b : p()) out.push_back(b);
    return out;
}

void SimState::AddField(std::string name, Field field) {
    for (auto& f : Fields())
        if (f.first == name) {
            // Replaced in place, so the field keeps its turn in the snapshot.
            f.second = std::move(field);
            return;
        }
    Fields().emplace_back(std::move(name), std::move(field));
}

nlohmann::json SimState::Snapshot() {
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = engine::Time::frameCount();
    // Rounded to the microsecond, so 0.0166666667 is written as 0.016667.
    j["time"] = std::round(engine::Time::timeAsDouble() * 1e6) / 1e6;
    j["clock"] = engine::Clock::Now().ToIso8601();
    nlohmann::json log = nlohmann::json::array();
    for (const auto& l : engine::Log::Lines())
        log.push_back(std::string(l.testMode ? "test" : LevelName(l.level)) + ": " + l.text);
    // The log is copied before the fields run, so an error logged by a failing field below first
    // shows up in a later snapshot.
    j["log"] = std::move(log);
    for (auto& [name, field] : Fields()) {
        try {
            j[name] = field ? field() : nlohmann::json();
        } catch (const std::exception& e) {
            // The key stays present as null, and the remaining fields are still collected.
            j[name] = nullptr;
            engine::Log::Error("sim: state field '" + name + "' failed: " + e.what());
        }
    }
    return j;
}

// ---------------------------------------------------------------- services

void Sim::RunFrames(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) engine::Engine::Tick(kFrameSeconds);
}

void Sim::RunSeconds(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) return;
    // Capped before the division to bound the frame count, then rounded to the nearest frame: less
    // than half a frame runs nothing.
    RunFrames(static_cast<int64_t>(std::llround(std::min(seconds, kMaxSeconds) / kFrameSeconds)));
}

bool Sim::RunUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine::Engine::Tick(kFrameSeconds);
    }
    // The condition is checked before each tick and once after the last, so a limit of 0 still
    // tests it without advancing.
    return done();
}

void Sim::Print(const std::string& line) {
    std::cout << line << '\n';
    std::cout.flush();
}

const SimOptions& Sim::Options() { return Opts(); }

namespace {
std::function<bool()>& PastLoading() {
    static std::function<bool()> f;
    return f;
}
void SettleBoot() {
    if (Opts().fromLoading || !PastLoading()) return;
    // A timeout is only logged; booting carries on from wherever the game stands.
    if (!Sim::AwaitLoading(Sim::kLoadingFrameLimit))
        engine::Log::Error("sim: the loading screen did not hand over within a minute of game time");
}
}  // namespace

void Sim::SetPastLoading(std::function<bool()> pastLoading) { PastLoading() = std::move(pastLoading); }

bool Sim::AwaitLoading(int64_t maxFrames) {
    auto& past = PastLoading();
    if (!past) return true;
    // Already past loading: return without spending a frame, unlike the path below, which adds
    // one.
    if (past()) return true;
    if (!RunUntil(past, maxFrames)) return false;
    RunFrames(1);  // the game scene's behaviours start
    return true;
}

void Sim::Restart() {
    // Old state is cleared first, then the screen size and data path are set again before the boot
    // hooks run.
    engine::ResetRegistry::ResetAll();
    engine::Screen::SetSize(Opts().screenWidth, Opts().screenHeight);
    engine::Application::SetPersistentDataPath(Opts().dataDir);
    engine::BootHooks::RunAll(ToBoot(Opts(), true));
    SettleBoot();
}

void Boot(const SimOptions& options) {
    // Stored first, since SettleBoot reads the options through Opts().
    Opts() = options;
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    engine::Application::SetPersistentDataPath(options.dataDir);
    // The wall clock runs with the sim's frames, not the machine's: a script of
    // `wait 3600` sees an hour pass on the clock too.
    engine::Clock::UseVirtual();
    engine::BootHooks::RunAll(ToBoot(options, false));
    SettleBoot();
}

// ---------------------------------------------------------------- runner

int RunScript(std::istream& in, const std::string& sourceName) {
    // Returns 0 at the end of the script or after a successful exit command, 2 for a line that
    // cannot be split or names no command, and otherwise the failing handler's code. The first
    // failure ends the run.
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        SimArgs args;
        std::string error;
        args.lineNumber = lineNo;
        if (!Tokenize(raw, args, error)) {
            std::cerr << sourceName << ":" << lineNo << ": " << error << ": " << raw << '\n';
            return 2;
        }
        if (Opts().echo && args[0] != "echo") Sim::Print("> " + raw.substr(first));
        const SimHandler* h = SimCommands::Find(args[0]);
        if (!h) {
            std::cerr << sourceName << ":" << lineNo << ": unknown command '" << args[0] << "' (see docs/sim.md)\n";
            if (Opts().echo) Sim::Print("  error: unknown command '" + args[0] + "'");
            return 2;
        }
        SimResult r;
        try {
            r = (*h)(args);
        } catch (const std::exception& e) {
            // An exception becomes an ordinary failure, so it is reported with its source and line
            // number like any other.
            r = SimResult::Fail(std::string("command failed: ") + e.what());
        }
        if (!r.ok) {
            std::cerr << sourceName << ":" << lineNo << ": " << r.message << '\n';
            if (Opts().echo) Sim::Print("  FAILED: " + r.message);
            // A failure that carries code 0 is returned as 1, so it cannot pass for success.
            return r.exitCode == 0 ? 1 : r.exitCode;
        }
        if (Opts().echo && !r.message.empty()) Sim::Print("  " + r.message);
        if (args[0] == "exit") break;
    }
    return 0;
}

}  // namespace plexo::sim
