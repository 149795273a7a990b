// plexo-sim: runs the game without a window, frame by frame, from a script.
// See docs/sim.md for the command language.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "sim/SimApi.h"
#include "sim/SimRuntime.h"

namespace fs = std::filesystem;
using namespace plexo;

namespace {
// Takes the stream because --help prints to standard output and ends with 0, while an unknown
// option prints to standard error and ends with 2.
void Usage(std::ostream& out) {
    out << "usage: plexo-sim [--data-dir DIR] [--screen WxH] [--seed N] [--echo] [--quiet] [--from-loading]\n"
           "                 [--remote-config URL] [--deps-fail STATUS] [--test-mode] [SCRIPT | -]\n"
           "  SCRIPT    a script file (default or '-': standard input); commands in docs/sim.md\n"
           "  --data-dir DIR   the player's data directory (default: a fresh temporary one, removed at exit)\n"
           "  --screen WxH     screen size in pixels (default 1080x1920)\n"
           "  --seed N         seed for anything the game randomises (default 0)\n"
           "  --echo           print each command and its result as it runs\n"
           "  --quiet          do not copy log lines to standard error\n"
           "  --from-loading   start the script at the loading screen (default: at home, after it)\n"
           "  --remote-config URL  where the remote-configuration service fetches (https://, http:// or file://)\n"
           "  --deps-fail STATUS   the analytics dependency check answers STATUS instead of available\n"
           "  --test-mode      the host's test switch on (test-mode log lines are written)\n";
}

// Splits at the first x, so 1080x1920 gives 1080 and 1920. On false, w and h may already have been
// changed; main() ends the program in that case.
bool ParseScreen(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        w = std::stoi(s.substr(0, x), &used);
        // stoi stops at the first character that is not part of the number, so the count it used
        // must match the whole piece: 10a8x1920 uses 2 of 4 and is refused.
        if (used != x) return false;
        std::string hs = s.substr(x + 1);
        h = std::stoi(hs, &used);
        // Refuses trailing text as well: in 1080x1920x2 the second piece is 1920x2, of which 4 of
        // 6 characters are used.
        if (used != hs.size()) return false;
    } catch (...) {
        // stoi throws when a piece has no number, as in x1920, or one too large for an int.
        return false;
    }
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}
}  // namespace

// Returns 2 for a bad command line or a failed set-up, and otherwise the result of the script.
int main(int argc, char** argv) {
    sim::SimOptions opt;
    std::string script = "-";
    bool quiet = false;
    bool tempDir = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value, so the loop does not read it again as an option. It ends the
        // process itself, since a return here would only leave the lambda.
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "plexo-sim: " << a << " needs " << what << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--data-dir") {
            opt.dataDir = next("a directory");
        } else if (a == "--screen") {
            std::string s = next("WxH");
            if (!ParseScreen(s, opt.screenWidth, opt.screenHeight)) {
                std::cerr << "plexo-sim: --screen wants WIDTHxHEIGHT in pixels, e.g. 1080x1920 (got '" << s << "')\n";
                return 2;
            }
        } else if (a == "--seed") {
            std::string s = next("a number");
            try {
                size_t used = 0;
                opt.seed = std::stoull(s, &used);
                // Joins the catch below, so 12abc (2 of 5 characters used) gets the same message
                // as text without a number.
                if (used != s.size()) throw std::invalid_argument(s);
            } catch (...) {
                std::cerr << "plexo-sim: --seed wants a non-negative integer (got '" << s << "')\n";
                return 2;
            }
        } else if (a == "--echo") {
            opt.echo = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--from-loading") {
            opt.fromLoading = true;
        } else if (a == "--remote-config") {
            // The last argument lets the command line win over a variable inherited from the
            // shell. It must be set before sim::Boot, as the first boot reads these variables.
            setenv("PLEXO_REMOTE_CONFIG_URL", next("a URL").c_str(), 1);
        } else if (a == "--deps-fail") {
            setenv("PLEXO_DEPS_FAIL", next("a status name").c_str(), 1);
        } else if (a == "--test-mode") {
            setenv("PLEXO_TEST_MODE", "1", 1);
        } else if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::cerr << "plexo-sim: unknown option " << a << "\n";
            Usage(std::cerr);
            return 2;
        } else {
            // With several names given, the last one is run.
            script = a;
        }
    }

    std::error_code ec;
    if (opt.dataDir.empty()) {
        std::string templ = (fs::temp_directory_path(ec) / "plexo-sim-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and templ
        // holds the real directory name afterwards.
        if (!mkdtemp(templ.data())) {
            std::cerr << "plexo-sim: cannot create a temporary data directory\n";
            return 2;
        }
        opt.dataDir = templ;
        tempDir = true;
    } else {
        fs::create_directories(opt.dataDir, ec);
        // This test decides, not the error from creating: an existing directory is fine, while a
        // plain file at that path is refused.
        if (!fs::is_directory(opt.dataDir, ec)) {
            std::cerr << "plexo-sim: cannot use data directory " << opt.dataDir << "\n";
            return 2;
        }
    }

    engine::Log::SetStderr(!quiet);
    // The log lives inside the data directory, so that directory has to exist by now.
    engine::Log::SetFile((fs::path(opt.dataDir) / "plexo.log").string());

    std::ifstream file;
    // Points at standard input or at `file`, which is declared out here so that it outlives the
    // whole script run.
    std::istream* in = &std::cin;
    std::string sourceName = "<stdin>";
    if (script != "-") {
        file.open(script);
        if (!file) {
            std::cerr << "plexo-sim: cannot open script " << script << "\n";
            // The script is opened before the boot, so a wrong path ends here; this early return
            // has to remove the temporary directory itself.
            if (tempDir) fs::remove_all(opt.dataDir, ec);
            return 2;
        }
        in = &file;
        sourceName = script;
    }

    sim::Boot(opt);
    // Kept until the end, so that teardown and clean-up also run after a failed script.
    int rc = sim::RunScript(*in, sourceName);
    // Tear the game down while everything it uses still exists.
    engine::ResetRegistry::ResetAll();
    engine::Log::SetFile("");
    // Just the directory made above is removed; one named with --data-dir stays, with its log and
    // stores.
    if (tempDir) fs::remove_all(opt.dataDir, ec);
    return rc;
}
