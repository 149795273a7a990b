#include "platform/engine/Resources.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> objects;
    std::map<std::type_index, Resources::ErasedParser> parsers;
};
ResourceState& R() {
    static ResourceState s;
    return s;
}
ResetRegistry::Registration g_reset("engine.resources", [] { Resources::Reset(); });

std::string DefaultRoot() {
    if (const char* env = std::getenv("PLEXO_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "plexo-vora" / "assets";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return PLEXO_SOURCE_ASSETS;
}

// Resource paths come from the game's own code and data, but a bad one must
// never reach outside the assets root.
std::string TypeNameFromMangled(const char* mangled) {
    int status = 0;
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
        std::string_view part = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::shared_ptr<const std::string> ReadFile(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return nullptr;
    std::ifstream in(p, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::make_shared<const std::string>(ss.str());
}
}  // namespace

void Resources::SetRoot(std::string directory) {
    R().root = std::move(directory);
    R().texts.clear();
    R().objects.clear();
}

const std::string& Resources::Root() {
    if (R().root.empty()) R().root = DefaultRoot();
    return R().root;
}

std::shared_ptr<const std::string> Resources::LoadText(std::string_view path) {
    auto& s = R();
    if (auto it = s.texts.find(path); it != s.texts.end()) return it->second;
    if (!SafePath(path)) {
        Log::Error("Resources: refused asset path \"" + std::string(path) + "\"");
        return nullptr;
    }
    fs::path base = fs::path(Root());
    std::shared_ptr<const std::string> text;
    for (const char* ext : {"", ".json", ".txt"}) {
        text = ReadFile(base / (std::string(path) + ext));
        if (text) break;
    }
    if (text) s.texts.emplace(std::string(path), text);
    return text;
}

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
    auto text = LoadText(path);
    const ErasedParser* parser = nullptr;
    if (auto it = s.parsers.find(type); it != s.parsers.end()) parser = &it->second;
    if (!parser) parser = fallback;
    if (!text) {
        Log::Error("Resources: no asset at \"" + std::string(path) + "\" under " + Root());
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
            out.reset();
            Log::Error("Resources: asset \"" + std::string(path) + "\" could not be read: " +
                       (error.empty() ? "malformed" : error));
        }
    }
    s.objects[key] = out;
    return out;
}

void Resources::Reset() {
    R().texts.clear();
    R().objects.clear();
}

}  // namespace plexo::engine
