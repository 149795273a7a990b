#include "game/LevelAssets.h"

#include <map>

#include "game/GameHooks.h"
#include "game/LevelRecordJson.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Resources.h"

namespace plexo {

namespace VeyData::CreatorMode {
bool ParseAsset(std::string_view text, LevelCreatorData& out, std::string& error) {
    // The engine reads any asset up to its own cap; a level file has a smaller one.
    if (text.size() > LevelRecordLimits::kMaxLevelFileBytes) {
        error = "level record: " + engine::ByteCountText(text.size()) + ", more than the " +
                engine::ByteCountText(LevelRecordLimits::kMaxLevelFileBytes) + " a level file may have";
        return false;
    }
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
    // The folder is whatever a script or a test names: only a regular file of
    // a sane size is read (never a FIFO, a device or a sparse giant).
    engine::FileReadResult read = engine::ReadRegularFile(file, LevelRecordLimits::kMaxLevelFileBytes);
    if (!read.ok()) {
        lastError = "level file \"" + path + "\": " +
                    (read.status == engine::FileReadResult::Status::NotFound ? "not found at " + file : read.error);
        GameHooks::LogError(lastError);
        return nullptr;
    }
    auto data = std::make_shared<LevelCreatorData>();
    data->name = path;
    std::string err;
    if (!VeyData::CreatorMode::ParseAsset(read.text, *data, err)) {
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
