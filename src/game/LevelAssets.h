#pragma once
// Level files as data assets: "Levels/Level 12_1" is the file
// <assets>/Levels/Level 12_1.json. Loaded once per run: the same path gives the
// same record, so a change made to a loaded record stays for the run.
#include <string>

#include "game/LevelCreatorSaveData.h"

namespace plexo {

class LevelAssets {
public:
    // Folder holding Levels/; empty (the default) = the game's asset folder.
    static void SetRoot(std::string root);
    static const std::string& Root();
    // The record at a resource path; none when the file is missing or broken,
    // with the reason in LastError() (also logged).
    static LevelCreatorData* Load(const std::string& resourcePath);
    static const std::string& LastError();
    static std::string FilePath(const std::string& resourcePath);
    static void Reset();  // forget every loaded record
};

}  // namespace plexo
