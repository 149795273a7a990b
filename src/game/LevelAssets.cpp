#include "game/LevelAssets.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "game/GameHooks.h"
#include "game/LevelRecordJson.h"
#include "progression/GameLinks.h"

namespace plexo {
namespace {
std::string root;  // empty: the game's asset folder (GameLinks::AssetPath)
std::map<std::string, std::unique_ptr<LevelCreatorData>> loaded;
std::string lastError;
}  // namespace

void LevelAssets::SetRoot(std::string r) { root = std::move(r); }
const std::string& LevelAssets::Root() { return root; }
const std::string& LevelAssets::LastError() { return lastError; }
std::string LevelAssets::FilePath(const std::string& path) {
    return root.empty() ? GameLinks::AssetPath(path) : root + "/" + path + ".json";
}

LevelCreatorData* LevelAssets::Load(const std::string& path) {
    if (auto it = loaded.find(path); it != loaded.end()) return it->second.get();
    lastError.clear();
    // Resource paths are ours ("Levels/Level N..."); refuse anything that
    // could walk out of the assets folder.
    if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
        lastError = "level file \"" + path + "\": not a resource path";
        GameHooks::LogError(lastError);
        return nullptr;
    }
    std::ifstream in(FilePath(path), std::ios::binary);
    if (!in) {
        lastError = "level file \"" + path + "\": not found at " + FilePath(path);
        GameHooks::LogError(lastError);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto data = std::make_unique<LevelCreatorData>();
    data->name = path;
    std::string err = ParseLevelRecord(ss.str(), data->saveData);
    if (err.empty()) err = ValidateLevelRecord(data->saveData);
    if (!err.empty()) {
        lastError = "level file \"" + path + "\": " + err;
        GameHooks::LogError(lastError);
        return nullptr;
    }
    auto* out = data.get();
    loaded[path] = std::move(data);
    return out;
}

void LevelAssets::Reset() {
    loaded.clear();
    lastError.clear();
}

}  // namespace plexo
