/*
 * Turns the command line into an Options record in one pass from left to right. ParseOptions
 * starts from the header's defaults, matches each argument by its exact name and, where an option
 * needs a value, takes the next argument too. Numbers go through ParseInt, which checks their
 * range. The first mistake ends the pass with a message and no record, so a half-filled one never
 * gets out.
 */
#include "app/core/Options.h"

#include <charconv>

namespace plexo::app {
namespace {

// Accepts s only if the whole of it is a decimal integer from lo to hi. The output is written on
// success alone, so a refused value leaves the field as it was.
bool ParseInt(const std::string& s, int lo, int hi, int* out) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so p must also have reached the end:
    // "12x" reads as 12 but leaves p on the x and is refused. Leading spaces and a plus sign are
    // not accepted, and an empty string or a number too large for int sets ec.
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

// The text is a literal that lives as long as the program, so nobody frees it. Limits and defaults
// are written out by hand here and must be kept in step with Options and ParseOptions.
const char* UsageText() {
    return "usage: plexo-vora [options]\n"
           "  --windowed              a window (default), portrait 540 x 960\n"
           "  --fullscreen            the whole screen\n"
           "  --size WxH              window size in screen points\n"
           "  --data-dir DIR          where the player's record is kept (default $XDG_DATA_HOME/plexo-vora)\n"
           "  --remote-config FILE    JSON object of remote-configuration values the service returns\n"
           "  --assets DIR            the game's data assets (default: found next to the binary or installed)\n"
           "  --script FILE           run a plexo-sim script in the window, then quit\n"
           "  --from-loading          the script starts at the loading screen (default: at home, after it)\n"
           "  --screenshot FILE       write a PNG of the window at the end (script, --frames, or on quit)\n"
           "  --frames N              quit after N frames\n"
           "  --play LEVEL            open that level at start, as the level picker does\n"
           "  --test-mode             the service host's test switch on (testers' tools such as the level picker)\n"
           "  --demo                  draw the built-in test board instead of the game\n"
           "  --bench N               measure N frames and print the frame cost (of --play LEVEL, else the worst demo board)\n"
           "  --bench-drag            with --bench and --play: a pin is dragged to and fro while measuring\n"
           "  --msaa N                multisampling samples: 0 (off), 2, 4 (default; off on a software renderer) or 8\n"
           "  --no-vsync              do not wait for the display between frames\n"
           "  --mute                  no sound\n"
           "  --help                  this text\n"
           "  --version               the version\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i onto it, so the loop's own ++i then
        // lands on the following option. A missing or empty value fails before i moves. The
        // reference a stays bound to the option itself, so messages made after the step still name
        // the option and not its value.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this flag, so a mistake further along still makes the call
            // fail.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--windowed") {
            // Undoes an earlier --fullscreen; whichever of the two comes last wins.
            o.fullscreen = false;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--bench-drag") {
            o.benchDrag = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--test-mode") {
            o.testMode = true;
        } else if (a == "--from-loading") {
            o.fromLoading = true;
        } else if (a == "--data-dir") {
            if (!value(&o.dataDir)) return std::nullopt;
        } else if (a == "--remote-config") {
            if (!value(&o.remoteConfig)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(&o.assetsDir)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(&o.script)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(&o.screenshot)) return std::nullopt;
        } else if (a == "--play") {
            if (!value(&v)) return std::nullopt;
            if (!ParseInt(v, 1, 950, &o.playLevel)) {
                *error = "--play needs a level number from 1 to 950, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--frames" || a == "--bench") {
            if (!value(&v)) return std::nullopt;
            int n = 0;
            if (!ParseInt(v, 1, 10000000, &n)) {
                *error = a + " needs a whole number of frames, not \"" + v + "\"";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : o.bench) = n;
        } else if (a == "--msaa") {
            if (!value(&v)) return std::nullopt;
            // Tells an explicit --msaa 4 from the default 4, which the number alone cannot do.
            o.msaaGiven = true;
            // n & (n - 1) is zero only for 0 and powers of two: 6 & 5 is 4, so 6 is refused, while
            // 8 & 7 is 0 and passes. 1 passes that test as well and needs its own.
            if (!ParseInt(v, 0, 8, &o.msaa) || (o.msaa & (o.msaa - 1)) != 0 || o.msaa == 1) {
                *error = "--msaa needs 0, 2, 4 or 8, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(&v)) return std::nullopt;
            size_t x = v.find('x');
            // The split is at the first x, so "540x960" gives 540 and 960, while "540x960x2"
            // leaves "960x2" for the height, which ParseInt refuses.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 16384, &o.width) ||
                !ParseInt(v.substr(x + 1), 64, 16384, &o.height)) {
                *error = "--size needs WIDTHxHEIGHT (64 to 16384 each), not \"" + v + "\"";
                return std::nullopt;
            }
        } else {
            *error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace plexo::app
