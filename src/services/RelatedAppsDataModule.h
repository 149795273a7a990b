/*
 * Holds the related apps as plain records and converts the whole list from and to JSON text
 * through the platform's JSON mapping.
 */
#pragma once
// The related-apps list delivered under the remote-configuration key "Related_Apps".
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace plexo {

struct RelatedAppInfoModule {
    bool Show = true;
    std::string AppName;
    std::string StoreUrl;
    std::string VideoUrl;
    std::string IconUrl;
    std::string StoreUrlIOS;
    bool operator==(const RelatedAppInfoModule&) const = default;
};

struct RelatedAppsDataModule {
    std::vector<RelatedAppInfoModule> Apps;

    // Only success or failure comes back; no reason is handed to the caller.
    static bool TryFromJsonText(std::string_view text, RelatedAppsDataModule& out) {
        return json::TryFromJson(text, out);
    }
    std::string ToJsonText() const { return json::ToJson(*this); }
    // Order counts: the same apps in another order compare as different.
    bool operator==(const RelatedAppsDataModule&) const = default;
};

}  // namespace plexo

PLEXO_JSON_DECLARE(plexo::RelatedAppInfoModule);
