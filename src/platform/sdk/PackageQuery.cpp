/*
 * Answers whether an application is installed by looking for files, without running anything.
 * GetPackageInfo first validates the name, then tries the declared list, then probes three places
 * under each directory from DataDirs. The overrides are process-wide and stay in force until
 * Reset.
 */
#include "platform/sdk/PackageQuery.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace plexo::sdk {

namespace {
std::mutex g_mutex;
// Unset means the environment decides; a list that is set but empty means no directory is
// searched.
std::optional<std::vector<std::string>> g_dirs;
std::vector<std::string> g_declared;

// Empty parts are dropped and null gives an empty list: ":/a::/b" yields "/a" and "/b".
std::vector<std::string> SplitColon(const char* text) {
    std::vector<std::string> out;
    std::string s = text ? text : "";
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t c = s.find(':', pos);
        std::string part = s.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
        if (!part.empty()) out.push_back(part);
        if (c == std::string::npos) break;
        pos = c + 1;
    }
    return out;
}
}  // namespace

// The name is joined into paths, so a slash or ".." must not get through: "org.example.App"
// passes, "a/b" and "../x" fail.
bool PackageQuery::IsValidPackageName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '.' || name.front() == '-') return false;
    if (name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

void PackageQuery::SetDataDirs(std::vector<std::string> dirs) {
    std::lock_guard lock(g_mutex);
    g_dirs = std::move(dirs);
}

std::vector<std::string> PackageQuery::DataDirs() {
    {
        std::lock_guard lock(g_mutex);
        if (g_dirs) return *g_dirs;
    }
    std::vector<std::string> out;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) out.push_back(home);
    else if (const char* h = std::getenv("HOME"); h && *h) out.push_back(std::string(h) + "/.local/share");
    const char* sys = std::getenv("XDG_DATA_DIRS");
    // A variable that is set but empty counts as unset, for the home directories above as well.
    auto more = SplitColon(sys && *sys ? sys : "/usr/local/share:/usr/share");
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

void PackageQuery::SetDeclared(std::vector<std::string> ids) {
    std::lock_guard lock(g_mutex);
    g_declared = std::move(ids);
}

const std::vector<std::string>& PackageQuery::Declared() { return g_declared; }

void PackageQuery::Reset() {
    std::lock_guard lock(g_mutex);
    g_dirs.reset();
    g_declared.clear();
}

bool PackageQuery::GetPackageInfo(const std::string& name, std::string* why) {
    // Checked before the declared list, so declaring a malformed name does not make it count as
    // installed.
    if (!IsValidPackageName(name)) {
        if (why) *why = "not a package name";
        return false;
    }
    {
        // The block releases the lock before DataDirs takes the same mutex; holding it across that
        // call would deadlock.
        std::lock_guard lock(g_mutex);
        if (std::find(g_declared.begin(), g_declared.end(), name) != g_declared.end()) return true;
    }
    std::error_code ec;
    for (const std::string& dir : DataDirs()) {
        std::filesystem::path base(dir);
        for (const auto& candidate : {base / "applications" / (name + ".desktop"),
                                      base / "flatpak" / "exports" / "share" / "applications" / (name + ".desktop"),
                                      base / "flatpak" / "app" / name}) {
            // With the error code, a directory that cannot be read counts as not having the entry
            // and the search goes on.
            if (std::filesystem::exists(candidate, ec)) return true;
        }
    }
    if (why) *why = "package not found";
    return false;
}

}  // namespace plexo::sdk
