/*
 * Picks a font file for each of three roles by trying file names in an ordered list of folders.
 * FindFonts puts the environment's folder first, then the caller's, the system's and the user's
 * own, and FindIn returns the first hit. If a role stays empty, the same list goes into the error
 * text.
 */
#include "app/render/FontFiles.h"

#include <cstdlib>
#include <filesystem>

namespace plexo::app {
namespace {

std::string FindIn(const std::vector<std::string>& dirs, const std::vector<std::string>& names) {
    // With an error code the file test does not throw, so an absent or unreadable folder just
    // counts as no match.
    std::error_code ec;
    // Folder order wins over name order, so a font set shipped together stays together.
    for (const auto& d : dirs) {
        for (const auto& name : names) {
            std::filesystem::path p = std::filesystem::path(d) / name;
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

std::string Join(const std::vector<std::string>& dirs) {
    std::string s;
    for (const auto& d : dirs) s += (s.empty() ? "" : ", ") + d;
    return s;
}

}  // namespace

bool FindFonts(const std::vector<std::string>& extraDirs, FontPaths* paths, std::string* error) {
    std::vector<std::string> dirs;
    // An empty variable is skipped, as an empty folder name would mean the working directory.
    if (const char* env = std::getenv("PLEXO_FONT_DIR"); env && *env) dirs.push_back(env);
    dirs.insert(dirs.end(), extraDirs.begin(), extraDirs.end());
    for (const char* d : {"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/font-awesome",
                          "/usr/local/share/fonts", "/usr/share/fonts/truetype", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/comfortaa", "/usr/share/fonts/fontawesome"}) {
        dirs.push_back(d);
    }
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.local/share/fonts");

    // A folder holding just the Bold file beats a later one that has Regular.
    paths->regular = FindIn(dirs, {"Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf"});
    paths->bold = FindIn(dirs, {"Comfortaa-Bold.ttf", "Comfortaa-Regular.ttf"});
    paths->icons = FindIn(dirs, {"fontawesome-webfont.ttf", "FontAwesome.ttf"});
    std::string missing;
    // Bold needs no test of its own: it searches for the same two files as regular, so both are
    // found or neither is.
    if (paths->regular.empty()) missing += "Comfortaa (Debian package fonts-comfortaa)";
    if (paths->icons.empty()) missing += std::string(missing.empty() ? "" : " and ") + "Font Awesome (Debian package fonts-font-awesome)";
    if (!missing.empty()) {
        *error = "font not found: " + missing + "; looked in " + Join(dirs) + "; set PLEXO_FONT_DIR to a folder holding it";
        return false;
    }
    return true;
}

}  // namespace plexo::app
