#pragma once
// Whole-file writes that a crash can never leave half done: the text goes to a
// temporary file beside the target, reaches the disk, and is renamed over it.
#include <optional>
#include <string>

namespace plexo::sdk {

// False (with the reason in *error) when the file could not be written; the
// old file, if any, is then unchanged.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);
// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace plexo::sdk
