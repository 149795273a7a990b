#pragma once
// The known remote-configuration keys; each key's text is the member's name.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plexo {

enum class RemoteConfigName {
    Force_update_to_new_version = 0,
    Related_Apps = 1,
    ads_network_config = 2,
    ads_config = 3,
    adjust_events_config = 4,
    force_wifi = 5,
    general_config = 6,
};

inline constexpr std::array<std::string_view, 7> kRemoteConfigNames = {
    "Force_update_to_new_version", "Related_Apps", "ads_network_config", "ads_config",
    "adjust_events_config",        "force_wifi",   "general_config",
};

inline std::string ToString(RemoteConfigName name) {
    auto i = static_cast<std::size_t>(name);
    return i < kRemoteConfigNames.size() ? std::string(kRemoteConfigNames[i]) : std::to_string(static_cast<int>(name));
}

// The member whose name is exactly `key`, if any.
inline std::optional<RemoteConfigName> RemoteConfigNameFromString(std::string_view key) {
    for (std::size_t i = 0; i < kRemoteConfigNames.size(); ++i)
        if (kRemoteConfigNames[i] == key) return static_cast<RemoteConfigName>(i);
    return std::nullopt;
}

// One known key and the value served before anything was fetched.
struct RemoteConfigDataModule {
    RemoteConfigName Name = RemoteConfigName::Force_update_to_new_version;
    std::string defaultValue;
};

}  // namespace plexo
