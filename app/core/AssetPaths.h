#pragma once
// Where the game's data assets (Levels/, GameData/, …) are: --assets, then
// $PLEXO_ASSET_DIR, then the installed copy next to the binary
// (<prefix>/share/plexo-vora), the configured install folder, and last the
// source tree the binary was built from.
#include <string>
#include <vector>

namespace plexo::app {

std::vector<std::string> AssetCandidates(const std::string& assetsOption);
// The first candidate holding a Levels folder, or "" (error says where it looked).
std::string FindAssetsDir(const std::string& assetsOption, std::string* error);

}  // namespace plexo::app
