#include "game/LevelAssets.h"

#include <fstream>
#include <map>
#include <sstream>

#include "game/GameHooks.h"
#include "game/LevelRecordJson.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Resources.h"

namespace plexo {

namespace VeyData::CreatorMode {
bool ParseAsset(std::string_view text, LevelCreatorData& out, std::string& error) {
    error = ParseLevelRecord(text, out.saveData);
    if (error.empty()) error = ValidateLevelRecord(out.saveData);
    return error.empty();
}
}  // namespace VeyData::CreatorMode

namespace {
std::string levelRoot;
std::map<std::string, std::shared_ptr<LevelCreatorData>> loaded;  // from levelRoot only
std::string lastError;
}  // namespace

void LevelAssets::SetLevelRoot(std::string r) {
    levelRoot = std::move(r);
    loaded.clear();
}
const std::string& LevelAssets::LevelRoot() { return levelRoot; }
const std::string& LevelAssets::LastError() { return lastError; }

std::shared_ptr<LevelCreatorData> LevelAssets::Load(const std::string& path) {
    lastError.clear();
    if (levelRoot.empty()) {
        auto data = engine::Resources::Load<LevelCreatorData>(path);
        if (!data) lastError = "level file \"" + path + "\" could not be loaded";
        else data->name = path;
        return data;
    }
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    // Resource paths are ours ("Levels/Level N..."); nothing may walk out of the folder.
    if (path.empty() || path.find("..") != std::string::npos || path[0] == '/') {
        lastError = "level file \"" + path + "\": not a resource path";
        GameHooks::LogError(lastError);
        return nullptr;
    }
    const std::string file = levelRoot + "/" + path + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        lastError = "level file \"" + path + "\": not found at " + file;
        GameHooks::LogError(lastError);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto data = std::make_shared<LevelCreatorData>();
    data->name = path;
    std::string err;
    if (!VeyData::CreatorMode::ParseAsset(ss.str(), *data, err)) {
        lastError = "level file \"" + path + "\": " + err;
        GameHooks::LogError(lastError);
        return nullptr;
    }
    loaded[path] = data;
    return data;
}

void LevelAssets::Reset() {
    levelRoot.clear();
    loaded.clear();
    lastError.clear();
}

namespace {
engine::ResetRegistry::Registration resetLevelAssets("LevelAssets", [] { LevelAssets::Reset(); });
}  // namespace

}  // namespace plexo
