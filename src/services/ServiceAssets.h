#pragma once
// Data assets the service layer loads by resource name ("VeyCheckData",
// "RemoteConfig/defaults"): <root>/<name>.json. The root is the game's assets
// folder; the scene (or a test) sets it.
#include <optional>
#include <string>
#include <string_view>

namespace plexo {

class ServiceAssets {
public:
    // Empty: $PLEXO_ASSETS_DIR, else $PLEXO_SOURCE_DIR/assets, else ./assets.
    static inline std::string root;

    static std::string Root();
    // The asset's text, or nothing when it does not exist or cannot be read.
    static std::optional<std::string> ReadText(std::string_view resourceName);
};

}  // namespace plexo
