#pragma once
// "Is this app installed?" on the desktop: an app counts as installed when a
// desktop entry (<id>.desktop) or a Flatpak application of that identifier
// exists in the XDG data directories, or when the identifier is in the
// declared list (plexo-sim and tests script it). The identifier comes from a
// remote catalogue and becomes part of a path, so only the package-name
// alphabet is looked up; anything else is a failed query.
#include <string>
#include <vector>

namespace plexo::sdk {

class PackageQuery {
public:
    // True when the package is installed; false with the reason in *why otherwise.
    static bool GetPackageInfo(const std::string& packageName, std::string* why = nullptr);

    static bool IsValidPackageName(const std::string& packageName);

    // Data directories searched (unset: $XDG_DATA_HOME or ~/.local/share, then
    // $XDG_DATA_DIRS or /usr/local/share:/usr/share).
    static void SetDataDirs(std::vector<std::string> dirs);
    static std::vector<std::string> DataDirs();
    // Identifiers counted as installed whatever the directories say.
    static void SetDeclared(std::vector<std::string> ids);
    static const std::vector<std::string>& Declared();

    static void Reset();
};

}  // namespace plexo::sdk
