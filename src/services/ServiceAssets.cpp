#include "services/ServiceAssets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plexo {

std::string ServiceAssets::Root() {
    if (!root.empty()) return root;
    if (const char* a = std::getenv("PLEXO_ASSETS_DIR"); a && *a) return a;
    if (const char* s = std::getenv("PLEXO_SOURCE_DIR"); s && *s) return (std::filesystem::path(s) / "assets").string();
    return "assets";
}

std::optional<std::string> ServiceAssets::ReadText(std::string_view resourceName) {
    // Resource names come from our own code, never from outside; still, keep
    // them inside the assets folder.
    std::string name(resourceName);
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
    std::ifstream in(std::filesystem::path(Root()) / (name + ".json"), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace plexo
