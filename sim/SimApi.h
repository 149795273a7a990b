#pragma once
// The extension points of plexo-sim, for files under sim/ (other modules add
// their commands in sim/commands/<Area>Commands.cpp):
//
//     #include "sim/SimApi.h"
//     static plexo::sim::SimRegistration playCmd("play", [](const plexo::sim::SimArgs& a) {
//         if (a.size() != 2) return plexo::sim::SimResult::Fail("usage: play LEVEL");
//         ...; plexo::sim::Sim::RunFrames(1);
//         return plexo::sim::SimResult::Ok("level " + a[1]);
//     }, "play LEVEL  open that level as the level picker does");
//
// State fields are added through sim/SimState.h (it needs nlohmann/json).
// Command names, once published in docs/sim.md, stay stable.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::sim {

struct SimArgs {
    std::vector<std::string> args;  // args[0] is the command name; quoted tokens lose their quotes
    std::vector<size_t> offsets;    // where each token starts in `line`
    std::string line;               // the whole line as written
    int lineNumber = 0;

    size_t size() const { return args.size(); }
    const std::string& operator[](size_t i) const { return args[i]; }
    // The raw text from token i to the end of the line (for JSON values).
    std::string Rest(size_t i) const;
    std::optional<double> Number(size_t i) const;
    std::optional<int64_t> Integer(size_t i) const;
};

struct SimResult {
    bool ok = true;
    std::string message;  // shown with --echo; on failure always, with the line number
    int exitCode = 0;     // the script's exit code on failure
    static SimResult Ok(std::string message = {}) { return {true, std::move(message), 0}; }
    // The game did not do what the script asked (exit 1).
    static SimResult Fail(std::string message) { return {false, std::move(message), 1}; }
    // The line itself cannot be run as written: a value out of range, a malformed
    // argument (exit 2, as an unknown command).
    static SimResult BadScript(std::string message) { return {false, std::move(message), 2}; }
};

using SimHandler = std::function<SimResult(const SimArgs&)>;

class SimCommands {
public:
    // Replaces any default of the same name (registration order across files is unspecified,
    // so two non-default registrations of one name are a mistake; the second wins).
    static void Register(std::string name, SimHandler handler, std::string help = {});
    // The sim's own fallbacks (e.g. an empty `buttons`): used only while nobody registers the name.
    static void RegisterDefault(std::string name, SimHandler handler, std::string help = {});
    static const SimHandler* Find(std::string_view name);
    static std::vector<std::pair<std::string, std::string>> Help();  // name, help; sorted
};

struct SimRegistration {
    SimRegistration(std::string name, SimHandler handler, std::string help = {}) {
        SimCommands::Register(std::move(name), std::move(handler), std::move(help));
    }
};

// Buttons a player could press now, for the `buttons` command (the UI adds a provider).
class SimButtons {
public:
    static void AddProvider(std::function<std::vector<std::string>()> provider);
    static std::vector<std::string> List();
};

struct SimOptions {
    std::string dataDir;
    int screenWidth = 1080, screenHeight = 1920;
    bool echo = false;
    uint64_t seed = 0;
    // Stay at the loading screen after a boot or restart; otherwise the sim
    // runs the loading screen to its end first, so scripts start at home.
    bool fromLoading = false;
};

// Services of the running sim for command handlers.
class Sim {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // The longest stretch one `frames` or `wait` line may ask for: a week of game
    // time. Longer would keep a run busy for hours; scripts move the wall clock
    // (`clock +S`) to let days pass.
    static constexpr int64_t kMaxFrames = 7LL * 24 * 3600 * 60;
    static constexpr double kMaxSeconds = 7.0 * 24 * 3600;
    static void RunFrames(int64_t frames);
    // round(seconds x 60) frames, at most kMaxFrames.
    static void RunSeconds(double seconds);
    // Runs frames until `done` is true or maxFrames ran; returns whether it became true.
    static bool RunUntil(const std::function<bool()>& done, int64_t maxFrames);
    // A line on standard output (state lines, listings).
    static void Print(const std::string& line);
    static const SimOptions& Options();
    // Tears the game down and boots it again on the same data directory.
    static void Restart();
    // How the game says it is past its loading screen (set by the game's own
    // commands); unset: there is no loading screen.
    static void SetPastLoading(std::function<bool()> pastLoading);
    // Runs frames until the game is past its loading screen and has had its
    // first frame there; false when maxFrames ran out first.
    static bool AwaitLoading(int64_t maxFrames);
    static constexpr int64_t kLoadingFrameLimit = 60 * 60;  // a minute of game time
};

}  // namespace plexo::sim
