// The core commands of plexo-sim: time, pointer, app lifecycle, clock, restart, state, expect.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace plexo::sim {
namespace {

using nlohmann::json;

// Builds the position suffix that the time, pointer and stopwatch replies end with. The time is
// rounded to whole milliseconds before printing, so 1.23456 becomes 1235 / 1000 and prints as
// 1.235.
std::string Where() {
    std::ostringstream s;
    s << "frame " << engine::Time::frameCount() << ", time " << std::round(engine::Time::timeAsDouble() * 1000) / 1000;
    return s.str();
}

SimRegistration framesCmd(
    "frames",
    [](const SimArgs& a) {
        // a[0] is the command name, so a size of 2 means exactly one argument. The `!n` test has
        // to come before `*n`, because the optional is empty when the text does not parse. The
        // message checks the size again since a[1] does not exist for a bare `frames`.
        auto n = a.Integer(1);
        if (a.size() != 2 || !n || *n < 0 || *n > Sim::kMaxFrames)
            return SimResult::BadScript("frames: '" + (a.size() > 1 ? a[1] : std::string()) +
                                        "' is not a whole number of frames from 0 to " +
                                        std::to_string(Sim::kMaxFrames) + " (a week of game time)");
        Sim::RunFrames(*n);
        // Read after the run, so the reply names the frame the script has reached rather than the
        // one it started from.
        return SimResult::Ok(Where());
    },
    "frames N  run N frames of 1/60 s (0 to a week's worth)");

SimRegistration waitCmd(
    "wait",
    [](const SimArgs& a) {
        auto s = a.Number(1);
        // Both ends of the range are accepted: `wait 0` is valid and so is exactly kMaxSeconds.
        // Anything else is refused before a frame runs.
        if (a.size() != 2 || !s || *s < 0 || *s > Sim::kMaxSeconds)
            return SimResult::BadScript("wait: '" + (a.size() > 1 ? a[1] : std::string()) +
                                        "' is not a number of seconds from 0 to " +
                                        std::to_string(static_cast<int64_t>(Sim::kMaxSeconds)) +
                                        " (a week of game time)");
        Sim::RunSeconds(*s);
        return SimResult::Ok(Where());
    },
    "wait S  run S seconds (round(S x 60) frames; 0 to a week)");

// Shared by `press` and `move`. A button of 1 presses, 0 would release, and a negative value
// leaves the button as it was, so a `move` after a `press` is a drag. Coordinates that do not
// parse return before any input is fed.
SimResult Pointer(const SimArgs& a, int button) {
    auto x = a.Number(1), y = a.Number(2);
    if (a.size() != 3 || !x || !y) return SimResult::Fail("usage: " + a[0] + " X Y (screen pixels, origin bottom-left)");
    // Position and button are both fed before the single frame runs, so that frame sees the press
    // at the new place and not at the old one.
    engine::Input::FeedPointerPosition({static_cast<float>(*x), static_cast<float>(*y)});
    if (button >= 0) engine::Input::FeedButton(0, button == 1);
    Sim::RunFrames(1);
    std::ostringstream s;
    // The button is read back from Input after the frame, so a `move` during a drag also reports
    // "down".
    s << "pointer (" << *x << ", " << *y << ")" << (engine::Input::GetMouseButton(0) ? " down" : "") << ", " << Where();
    return SimResult::Ok(s.str());
}

SimRegistration pressCmd(
    "press", [](const SimArgs& a) { return Pointer(a, 1); }, "press X Y  pointer down at X Y, one frame");
SimRegistration moveCmd(
    "move", [](const SimArgs& a) { return Pointer(a, -1); }, "move X Y  pointer to X Y, one frame");
SimRegistration releaseCmd(
    "release",
    [](const SimArgs& a) {
        if (a.size() != 1) return SimResult::Fail("usage: release");
        // No position is fed here, so the release happens wherever the last `press` or `move` left
        // the pointer.
        engine::Input::FeedButton(0, false);
        Sim::RunFrames(1);
        return SimResult::Ok("pointer up, " + Where());
    },
    "release  pointer up where it is, one frame");

// Each word sets one flag, paused or focus, and leaves the other alone. Unlike the pointer
// commands, the handler asks for no frame, so a script that wants the game to run on afterwards
// needs `frames` or `wait`.
SimRegistration appCmd(
    "app",
    [](const SimArgs& a) {
        if (a.size() != 2) return SimResult::Fail("usage: app pause|resume|focus-lost|focus-gained");
        const std::string& w = a[1];
        if (w == "pause")
            engine::Application::SetPaused(true);
        else if (w == "resume")
            engine::Application::SetPaused(false);
        else if (w == "focus-lost")
            engine::Application::SetFocus(false);
        else if (w == "focus-gained")
            engine::Application::SetFocus(true);
        else
            return SimResult::Fail("app: expected pause, resume, focus-lost or focus-gained, got '" + w + "'");
        return SimResult::Ok("app " + w);
    },
    "app pause|resume|focus-lost|focus-gained  application lifecycle");

// Whether `clock +S` leaves the wall clock within the years 1 to 9999 that a
// stored moment can hold.
bool ClockMoveFits(double seconds) {
    const double now = static_cast<double>(engine::Clock::UtcNow().Ticks());
    const double ticks = now + seconds * static_cast<double>(engine::DateTime::kTicksPerSecond);
    return ticks >= 0 && ticks <= static_cast<double>(engine::DateTime::kMaxTicks);
}

SimRegistration clockCmd(
    "clock",
    [](const SimArgs& a) {
        // A relative move must carry its sign: `clock 90` matches neither branch and gets the
        // usage text.
        if (a.size() == 2 && (a[1].starts_with('+') || a[1].starts_with('-'))) {
            SimArgs n = a;
            // The plus is cut from a copy, so `+90` is parsed as 90 while a[1] keeps its sign for
            // the messages. A minus stays in place and makes the number negative.
            if (n.args[1][0] == '+') n.args[1].erase(0, 1);
            auto s = n.Number(1);
            if (!s) return SimResult::BadScript("clock: '" + a[1] + "' is not a number of seconds");
            // Checked before AddSeconds, so a refused move leaves the clock where it was.
            if (!ClockMoveFits(*s))
                return SimResult::BadScript("clock: " + a[1] + " s from " + engine::Clock::UtcNow().ToIso8601() +
                                            " leaves the years 0001 to 9999");
            engine::Clock::AddSeconds(*s);
        } else if (a.size() == 3 && a[1] == "set") {
            auto t = engine::DateTime::ParseIso8601(a[2]);
            if (!t)
                return SimResult::BadScript("clock set: '" + a[2] +
                                            "' is not an ISO-8601 time from 0001 to 9999 (e.g. 2026-01-31T08:00:00Z)");
            engine::Clock::SetNow(*t);
        } else {
            return SimResult::BadScript("usage: clock +SECONDS | clock -SECONDS | clock set ISO-8601");
        }
        return SimResult::Ok("clock " + engine::Clock::Now().ToIso8601());
    },
    "clock +S | clock -S | clock set ISO-8601  move or set the wall clock the game sees (years 0001 to 9999)");

SimRegistration restartCmd(
    "restart",
    [](const SimArgs& a) {
        if (a.size() != 1) return SimResult::Fail("usage: restart");
        Sim::Restart();
        return SimResult::Ok("restarted on " + Sim::Options().dataDir);
    },
    "restart  reset all process-wide state and boot again on the same data directory");

SimRegistration stateCmd(
    "state",
    [](const SimArgs& a) {
        if (a.size() != 1) return SimResult::Fail("usage: state");
        // Indent -1 keeps the whole snapshot on one line. The replace handler swaps invalid UTF-8
        // for the replacement character, where the default handler would throw.
        Sim::Print(SimState::Snapshot().dump(-1, ' ', false, json::error_handler_t::replace));
        return SimResult::Ok();
    },
    "state  print one JSON line with everything observable");

// The UI registers the real `buttons`; until then the list is empty.
struct DefaultRegistration {
    // Constructing the object is what registers the command, so a namespace-scope instance such as
    // buttonsCmd does it during static initialisation. The arguments are taken by value and moved
    // on; the struct itself keeps nothing.
    DefaultRegistration(std::string name, SimHandler handler, std::string help) {
        SimCommands::RegisterDefault(std::move(name), std::move(handler), std::move(help));
    }
};

DefaultRegistration buttonsCmd(
    "buttons",
    [](const SimArgs& a) {
        if (a.size() != 1) return SimResult::Fail("usage: buttons");
        Sim::Print(json(SimButtons::List()).dump());
        return SimResult::Ok();
    },
    "buttons  print the names of the buttons a player could press now");

SimRegistration echoCmd(
    "echo",
    [](const SimArgs& a) {
        Sim::Print(a.Rest(1));
        return SimResult::Ok();
    },
    "echo TEXT  print TEXT");

// Wall time over a stretch of the script, as a multiple of the real time its
// frames stand for: how fast the headless game runs.
struct Stopwatch {
    // A steady clock, so changes to the machine's wall clock do not disturb the measurement.
    std::chrono::steady_clock::time_point since{};
    int64_t frame = 0;
    // Tells a started watch from the initial zeros. Reading does not clear it, so one start can
    // serve several reads, each measured from that same start.
    bool running = false;
};
// Holds the one watch that `stopwatch start` writes and a later `stopwatch read` uses. It is
// created on the first call and lasts for the process.
Stopwatch& Watch() {
    static Stopwatch w;
    return w;
}

SimRegistration stopwatchCmd(
    "stopwatch",
    [](const SimArgs& a) {
        Stopwatch& w = Watch();
        // Taken before the arguments are looked at, so the handler's own work is not counted in a
        // read.
        const auto now = std::chrono::steady_clock::now();
        if (a.size() == 2 && a[1] == "start") {
            w = {now, engine::Time::frameCount(), true};
            return SimResult::Ok("stopwatch started, " + Where());
        }
        if (a.size() != 2 || a[1] != "read") return SimResult::Fail("usage: stopwatch start | stopwatch read");
        if (!w.running) return SimResult::Fail("stopwatch read: no stopwatch start before it");
        const int64_t frames = engine::Time::frameCount() - w.frame;
        // A negative difference means the frame counter went back: started at frame 600 and read
        // at frame 30, it gives -570.
        if (frames < 0) return SimResult::Fail("stopwatch read: a restart came after stopwatch start");
        // Game time the frames stand for, not time measured. At 1/60 s a frame, 600 frames are 10
        // s; if they took 0.5 s of wall time, the line says 20.0 x. A wall time of zero prints 0.0
        // instead of dividing by it.
        const double real = static_cast<double>(frames) * Sim::kFrameSeconds;
        const double wall = std::chrono::duration<double>(now - w.since).count();
        char line[160];
        std::snprintf(line, sizeof line, "stopwatch: %lld frames, %.3f s of real time in %.6f s wall, %.1f x real time",
                      static_cast<long long>(frames), real, wall, wall > 0 ? real / wall : 0.0);
        Sim::Print(line);
        return SimResult::Ok();
    },
    "stopwatch start | stopwatch read  time the frames in between: wall seconds and the multiple of real time");

SimRegistration exitCmd(
    "exit", [](const SimArgs&) { return SimResult::Ok("end of script"); }, "exit  stop the script here (exit code 0)");

SimRegistration helpCmd(
    "help",
    [](const SimArgs&) {
        // A command registered without help text is still listed, by its bare name.
        for (auto& [name, help] : SimCommands::Help()) Sim::Print(help.empty() ? name : help);
        return SimResult::Ok();
    },
    "help  list the commands");

SimRegistration showCmd(
    "show",
    [](const SimArgs& a) {
        if (a.size() < 2) return SimResult::Fail("usage: show JSON-POINTER...");
        // One snapshot serves all the pointers, so the printed values belong to the same moment.
        json state = SimState::Snapshot();
        for (size_t i = 1; i < a.size(); ++i) {
            // A well-formed pointer to nothing prints "(none)" and the command still succeeds,
            // whereas `expect` fails on it.
            std::string value = "(none)";
            try {
                // The constructor throws on malformed text such as `gameState` without its slash.
                // Values for earlier pointers have been printed by then.
                json::json_pointer p(a[i]);
                if (state.contains(p)) value = state.at(p).dump(-1, ' ', false, json::error_handler_t::replace);
            } catch (const json::exception&) {
                return SimResult::Fail("show: '" + a[i] + "' is not a JSON pointer (e.g. /gameState)");
            }
            Sim::Print(a[i] + " = " + value);
        }
        return SimResult::Ok();
    },
    "show JSON-POINTER...  print the state values at these pointers, one per line");

// ---------------------------------------------------------------- expect

std::string Show(const json& j) {
    std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return s.size() > 300 ? s.substr(0, 300) + "..." : s;
}

// What `contains` means depends on the actual value: a substring for a string, an element for an
// array, a key for an object. Other combinations are false.
bool Contains(const json& actual, const json& want) {
    if (actual.is_string() && want.is_string())
        return actual.get<std::string>().find(want.get<std::string>()) != std::string::npos;
    if (actual.is_array()) {
        for (const auto& e : actual) {
            // Whole elements are compared first, so numbers can match: [1, 2] contains 2. String
            // elements also match on a part, so ["Play", "Play again"] contains "again".
            if (e == want) return true;
            if (e.is_string() && want.is_string() && e.get<std::string>().find(want.get<std::string>()) != std::string::npos)
                return true;
        }
        return false;
    }
    if (actual.is_object() && want.is_string()) return actual.contains(want.get<std::string>());
    return false;
}

SimRegistration expectCmd(
    "expect",
    [](const SimArgs& a) {
        if (a.size() < 4) return SimResult::Fail("usage: expect JSON-POINTER OP VALUE (OP: == != < <= > >= contains)");
        const std::string& ptr = a[1];
        const std::string& op = a[2];
        std::string raw = a.Rest(3);
        // The value is tried as JSON first: 5 becomes a number and true a boolean. Passing false
        // turns exceptions off, so text like `Play again` comes back discarded and is then taken
        // as a string.
        json want = json::parse(raw, nullptr, false);
        if (want.is_discarded()) want = a.size() == 4 ? json(a[3]) : json(raw);  // a bare word is a string
        json state = SimState::Snapshot();
        json actual;
        try {
            json::json_pointer p(ptr);
            // A missing value fails under every operator, `!=` included, so a mistyped path cannot
            // pass as "not equal".
            if (!state.contains(p)) return SimResult::Fail("expect " + ptr + " " + op + " " + raw + ": no value at " + ptr);
            actual = state.at(p);
        } catch (const json::exception& e) {
            return SimResult::Fail("expect: '" + ptr + "' is not a JSON pointer (e.g. /topBar/moves): " + e.what());
        }
        bool ok;
        // Integers and floats count alike as numbers, and the JSON library compares them by value,
        // so 3 equals 3.0.
        bool numbers = actual.is_number() && want.is_number();
        bool strings = actual.is_string() && want.is_string();
        if (op == "==")
            ok = actual == want;
        else if (op == "!=")
            ok = actual != want;
        else if (op == "contains")
            ok = Contains(actual, want);
        else if (op == "<" || op == "<=" || op == ">" || op == ">=") {
            // The JSON library would order values of different types by their type, giving an
            // answer without meaning, so only number pairs and string pairs get through. Strings
            // compare character by character: "10" < "9" holds.
            if (!numbers && !strings)
                return SimResult::Fail("expect " + ptr + " " + op + ": cannot order " + Show(actual) + " and " + Show(want));
            if (op == "<") ok = actual < want;
            else if (op == "<=") ok = actual <= want;
            else if (op == ">") ok = actual > want;
            else ok = actual >= want;
        } else {
            return SimResult::Fail("expect: unknown operator '" + op + "' (use == != < <= > >= contains)");
        }
        if (!ok) return SimResult::Fail("expect " + ptr + " " + op + " " + raw + " failed: " + ptr + " is " + Show(actual));
        return SimResult::Ok("ok: " + ptr + " is " + Show(actual));
    },
    "expect JSON-POINTER OP VALUE  check the current state; the script fails (exit 1) when false");

}  // namespace
}  // namespace plexo::sim
