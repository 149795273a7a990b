#pragma once
// The related-apps list delivered under the remote-configuration key "Related_Apps".
#include <string>
#include <string_view>
#include <vector>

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

    static bool TryFromJsonText(std::string_view text, RelatedAppsDataModule& out);
    std::string ToJsonText() const;
    bool operator==(const RelatedAppsDataModule&) const = default;
};

}  // namespace plexo
