#pragma once
// The build-flags asset "VeyCheckData", written by the build tooling.
#include <optional>
#include <string_view>

#include "platform/json/Json.h"

namespace plexo {

struct VeyToolData {
    bool isMissInstallReferer = false;
    bool isMissSDKSignature = false;

    static constexpr std::string_view kResourceName = "VeyCheckData";
    static bool TryFromJsonText(std::string_view text, VeyToolData& out) { return json::TryFromJson(text, out); }
    // Loads the asset (once per run); nothing when it is missing or unreadable.
    static std::optional<VeyToolData> Load();
};

}  // namespace plexo
