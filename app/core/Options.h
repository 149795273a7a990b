#pragma once
// plexo-vora's command line.
#include <optional>
#include <string>
#include <vector>

namespace plexo::app {

struct Options {
    int width = 540;   // window size in screen points; portrait like a phone
    int height = 960;
    bool fullscreen = false;
    std::string dataDir;        // empty: $XDG_DATA_HOME/plexo-vora
    std::string remoteConfig;   // JSON file of remote-configuration values
    std::string script;         // plexo-sim script run in the window
    bool fromLoading = false;   // the script starts at the loading screen (else at home, as plexo-sim)
    std::string screenshot;     // PNG written at the end (or at --frames)
    std::string assetsDir;      // empty: found next to the binary or installed
    bool demo = false;          // the synthetic board, no game
    bool testMode = false;      // the service host's test switch on
    int playLevel = 0;          // open this level at start, as the level picker does (0: home)
    int frames = 0;             // stop after this many frames (0: run until closed)
    int bench = 0;              // frames to measure for the frame-cost report
    bool benchDrag = false;     // with --play: the measured frames drag a pin to and fro
    int msaa = 4;               // multisampling samples (0, 2, 4 or 8)
    bool msaaGiven = false;     // --msaa was on the command line (else a software renderer turns it off)
    bool vsync = true;
    bool mute = false;
    bool help = false;
    bool version = false;
};

// Parses argv[1..]; on a mistake returns nothing and sets error to a line
// that says what was wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

const char* UsageText();

}  // namespace plexo::app
