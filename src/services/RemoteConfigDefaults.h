#pragma once
// The scene's default remote-configuration values, from the data asset
// "RemoteConfig/defaults": a JSON object of key -> value, where a value is a
// text or a record written out as JSON. Each known key is listed once, in the
// order of RemoteConfigName.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/RemoteConfigName.h"

namespace plexo {

class RemoteConfigDefaults {
public:
    static constexpr std::string_view kResourceName = "RemoteConfig/defaults";

    // Nothing (with `error` set) when the text is not such an object. Unknown
    // keys are skipped; known keys missing from the text get no entry.
    static std::optional<std::vector<RemoteConfigDataModule>> Parse(std::string_view text, std::string* error = nullptr);
    // From the asset; an empty list (and an error line) when it is missing or broken.
    static std::vector<RemoteConfigDataModule> Load();
};

}  // namespace plexo
