#pragma once
// Level files as engine data assets ("Levels/Level 12_1" is
// <assets>/Levels/Level 12_1.json), loaded once per run: the same path gives
// the same record, so a change made to a loaded record stays for the run.
// Tests and plexo-sim scripts may point the level files alone at another
// folder (SetLevelRoot) without moving the other assets.
#include <memory>
#include <string>

#include "game/LevelCreatorSaveData.h"

namespace plexo {

class LevelAssets {
public:
    // Folder holding Levels/; empty (the default) = the engine's assets root.
    static void SetLevelRoot(std::string root);
    static const std::string& LevelRoot();
    // The record at a resource path; none when the file is missing or broken
    // (one error line is logged, and kept in LastError()).
    static std::shared_ptr<LevelCreatorData> Load(const std::string& resourcePath);
    static const std::string& LastError();
    static void Reset();
};

}  // namespace plexo
