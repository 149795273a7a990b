/*
 * Turns the defaults asset into a list of known keys and their values. Load reads the text and
 * Parse maps it; a missing asset and a failed parse both end as an error line and an empty list,
 * so only the log tells them from an asset without known keys.
 */
#include "services/RemoteConfigDefaults.h"

#include <map>

#include "platform/sdk/RemoteConfigSource.h"
#include "services/LogManager.h"
#include "platform/engine/Resources.h"

namespace plexo {

std::optional<std::vector<RemoteConfigDataModule>> RemoteConfigDefaults::Parse(std::string_view text,
                                                                               std::string* error) {
    std::map<std::string, std::string> values;
    std::string why;
    if (!sdk::ParseRemoteConfigDocument(std::string(text), values, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    std::vector<RemoteConfigDataModule> out;
    // Going through the names, not the map, gives enum order. The cast needs both to stay aligned:
    // "ads_config" at index 3 is the member with value 3.
    for (std::size_t i = 0; i < kRemoteConfigNames.size(); ++i) {
        auto it = values.find(std::string(kRemoteConfigNames[i]));
        if (it != values.end()) out.push_back({static_cast<RemoteConfigName>(i), it->second});
    }
    return out;
}

std::vector<RemoteConfigDataModule> RemoteConfigDefaults::Load() {
    auto text = engine::Resources::LoadText(kResourceName);
    if (!text) {
        LogManager::LogError("Remote configuration defaults missing: " + std::string(kResourceName));
        return {};
    }
    std::string error;
    auto parsed = Parse(*text, &error);
    if (!parsed) {
        LogManager::LogError("Remote configuration defaults unreadable: " + error);
        return {};
    }
    return *parsed;
}

}  // namespace plexo
