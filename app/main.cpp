// plexo-vora: the game in a desktop window.
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/App.h"
#include "app/core/Options.h"

// Parses the command line, answers help or version requests without starting the app, and
// otherwise exits with RunApp's result.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = plexo::app::ParseOptions(args, &error);
    // Bad arguments exit with 2.
    if (!options) {
        std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
        return 2;
    }
    // Help wins if version is also set.
    if (options->help) {
        std::fputs(plexo::app::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("plexo-vora %s\n", PLEXO_VERSION);
        return 0;
    }
    return plexo::app::RunApp(*options);
}
