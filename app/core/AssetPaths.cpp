/*
 * Builds an ordered list of folders that might hold the game's data and returns the first that has
 * a Levels directory inside. On failure the same list is joined into the message, so it names the
 * places tried.
 */
#include "app/core/AssetPaths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace plexo::app {

std::vector<std::string> AssetCandidates(const std::string& assetsOption) {
    std::vector<std::string> c;
    if (!assetsOption.empty()) c.push_back(assetsOption);
    if (const char* env = std::getenv("PLEXO_ASSET_DIR"); env && *env) c.push_back(env);
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path bin(base);
        // SDL hands over this buffer to be freed; bin already holds its own copy.
        SDL_free(base);
        c.push_back((bin / ".." / "share" / "plexo-vora").lexically_normal().string());
    }
    c.push_back(PLEXO_INSTALL_DATADIR);
    c.push_back(PLEXO_SOURCE_ASSETS);
    return c;
}

std::string FindAssetsDir(const std::string& assetsOption, std::string* error) {
    std::vector<std::string> c = AssetCandidates(assetsOption);
    std::error_code ec;
    for (const auto& d : c) {
        // The error_code form makes a missing or unreadable folder count as a miss instead of
        // throwing.
        if (std::filesystem::is_directory(std::filesystem::path(d) / "Levels", ec)) return d;
    }
    std::string where;
    for (const auto& d : c) where += (where.empty() ? "" : ", ") + d;
    *error = "the game's assets (a folder with Levels/) were not found; looked in " + where +
             "; pass --assets DIR or install the game";
    return {};
}

}  // namespace plexo::app
