/*
 * Finds data assets under a root directory, reads their text, parses them into typed objects and
 * caches both. Text requests and typed loads share one reader, which vets the path, tries the
 * extensions and keeps what it read. A typed load then picks a parser and stores the object, or
 * nullptr on failure. Roots, caches and parsers sit in one function-local state; changing the root
 * empties both caches but leaves the parsers registered.
 */
#include "platform/engine/Resources.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/engine/FileRead.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"

#ifndef PLEXO_SOURCE_ASSETS
#define PLEXO_SOURCE_ASSETS "assets"
#endif

namespace plexo::engine {

namespace fs = std::filesystem;

namespace {
struct ResourceState {
    std::string root;  // empty: not chosen yet
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts;
    // The type is part of the key, so one path loaded as two types gives two separate objects.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> objects;
    std::map<std::type_index, Resources::ErasedParser> parsers;
};
ResourceState& R() {
    static ResourceState s;
    return s;
}
ResetRegistry::Registration g_reset("engine.resources", [] { Resources::Reset(); });

std::string DefaultRoot() {
    // A PLEXO_ASSETS that is set but empty counts as unset.
    if (const char* env = std::getenv("PLEXO_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Drops the file name and then its directory: /opt/x/bin/game looks in
        // /opt/x/share/plexo-vora/assets.
        fs::path installed = exe.parent_path().parent_path() / "share" / "plexo-vora" / "assets";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return PLEXO_SOURCE_ASSETS;
}

// Resource paths come from the game's own code and data, but a bad one must
// never reach outside the assets root.
std::string TypeNameFromMangled(const char* mangled) {
    int status = 0;
    // The demangled name is allocated with malloc, so it is copied into a string and then released
    // with free; on failure the mangled name is used.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : mangled;
    std::free(name);
    return out;
}

bool SafePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\0') != std::string_view::npos || p.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes. After a trailing
        // slash start equals size(), which substr accepts and turns into an empty part.
        std::string_view part = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

void Resources::SetRoot(std::string directory) {
    R().root = std::move(directory);
    // Cache keys hold paths relative to the root, so entries from the old root would answer for
    // the new one.
    R().texts.clear();
    R().objects.clear();
}

const std::string& Resources::Root() {
    if (R().root.empty()) R().root = DefaultRoot();
    return R().root;
}

namespace {
// The text of an asset; none when there is no file (error left empty) or the
// file was refused (error says why).
std::shared_ptr<const std::string> ReadAssetText(std::string_view path, std::string& error) {
    auto& s = R();
    // Only paths that passed SafePath are ever stored, so a hit can skip the check.
    if (auto it = s.texts.find(path); it != s.texts.end()) return it->second;
    if (!SafePath(path)) {
        error = "Resources: refused asset path \"" + std::string(path) + "\"";
        return nullptr;
    }
    fs::path base = fs::path(Resources::Root());
    std::shared_ptr<const std::string> text;
    // The first file found wins. A refusal other than for a folder ends the search, so an
    // oversized "X" is reported even if "X.json" exists.
    for (const char* ext : {"", ".json", ".txt"}) {
        const std::string file = (base / (std::string(path) + ext)).string();
        FileReadResult read = ReadRegularFile(file, Resources::kMaxAssetBytes);
        if (read.status == FileReadResult::Status::NotFound) continue;
        // A folder of that name leaves the ".json" and ".txt" files to be looked at.
        std::error_code ec;
        if (read.status == FileReadResult::Status::NotRegular && fs::is_directory(file, ec)) continue;
        if (!read.ok()) {
            error = "Resources: asset \"" + std::string(path) + "\": " + read.error;
            return nullptr;
        }
        text = std::make_shared<const std::string>(std::move(read.text));
        break;
    }
    // Misses are not stored here, so a text request for an absent file looks on disk again.
    if (text) s.texts.emplace(std::string(path), text);
    return text;
}
}  // namespace

std::shared_ptr<const std::string> Resources::LoadText(std::string_view path) {
    std::string error;
    auto text = ReadAssetText(path, error);
    if (!error.empty()) Log::Error(error);
    return text;
}

// Reads and caches the text as a side effect, and logs if the file was refused.
bool Resources::Exists(std::string_view path) { return LoadText(path) != nullptr; }

void Resources::RegisterParserErased(std::type_index type, ErasedParser parser) {
    R().parsers[type] = std::move(parser);
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path, const char* typeName,
                                            const ErasedParser* fallback) {
    auto& s = R();
    auto key = std::make_pair(type, std::string(path));
    // Failures are remembered too (as nullptr) so a missing asset is reported once.
    if (auto it = s.objects.find(key); it != s.objects.end()) return it->second;
    std::shared_ptr<void> out;
    std::string readError;
    auto text = ReadAssetText(path, readError);
    const ErasedParser* parser = nullptr;
    if (auto it = s.parsers.find(type); it != s.parsers.end()) parser = &it->second;
    // A registered parser takes precedence over the ParseAsset fallback.
    if (!parser) parser = fallback;
    if (!text) {
        Log::Error(!readError.empty() ? readError
                                      : "Resources: no asset at \"" + std::string(path) + "\" under " + Root());
    } else if (!parser) {
        Log::Error("Resources: no parser for " + TypeNameFromMangled(typeName) + " (asset \"" + std::string(path) + "\")");
    } else {
        std::string error;
        bool ok = false;
        try {
            ok = (*parser)(*text, out, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!ok) {
            // A parser may have filled out before failing; clearing it makes the cached result
            // nullptr.
            out.reset();
            Log::Error("Resources: asset \"" + std::string(path) + "\" could not be read: " +
                       (error.empty() ? "malformed" : error));
        }
    }
    s.objects[key] = out;
    return out;
}

// The root and the registered parsers survive, so loading works again straight after a reset.
void Resources::Reset() {
    R().texts.clear();
    R().objects.clear();
}

}  // namespace plexo::engine
