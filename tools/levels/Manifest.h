#pragma once
// The manifest of a Levels folder: "<sha-256>  <file name>" per level file,
// sorted by name.
#include <string>

namespace plexo::levels {

inline constexpr const char* kManifestName = "manifest.sha256";

std::string WriteManifest(const std::string& levelsDir);  // empty on success
// Empty when every listed file exists with its sum and no level file is
// unlisted; else the first problem.
std::string CheckManifest(const std::string& levelsDir);

}  // namespace plexo::levels
