#pragma once
// Where the UI font (Comfortaa) and the icon font (Font Awesome) live. Debian
// packages put them under /usr/share/fonts; a copy in the assets folder or in
// $PLEXO_FONT_DIR wins, so a build can ship its own.
#include <string>
#include <vector>

namespace plexo::app {

struct FontPaths {
    std::string regular;  // Comfortaa Regular (falls back to Bold)
    std::string bold;     // Comfortaa Bold (falls back to Regular)
    std::string icons;    // Font Awesome
};

// Fills paths and returns true, or returns false with a message naming what
// is missing, where it looked and which package brings it.
bool FindFonts(const std::vector<std::string>& extraDirs, FontPaths* paths, std::string* error);

}  // namespace plexo::app
