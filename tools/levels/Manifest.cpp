/*
 * Records the SHA-256 sums of a folder's level files and checks the folder against them. Writing
 * and checking share the same file listing and the same byte-for-byte reading, so both see the
 * same set and the same content. The check goes both ways: from the list to the folder, then from
 * the folder to the list.
 */
#include "Manifest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "Sha256.h"

namespace fs = std::filesystem;

namespace plexo::levels {
namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> LevelFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (e.is_regular_file() && n.rfind("Level ", 0) == 0 && e.path().extension() == ".json") names.push_back(n);
    }
    // Directory order is unspecified; sorting gives the same manifest for the same files.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string WriteManifest(const std::string& dir) {
    std::string out;
    for (const std::string& n : LevelFiles(dir)) out += Sha256Hex(ReadAll(fs::path(dir) / n)) + "  " + n + "\n";
    std::ofstream f(fs::path(dir) / kManifestName, std::ios::binary | std::ios::trunc);
    f << out;
    return f ? std::string{} : "cannot write " + (fs::path(dir) / kManifestName).string();
}

std::string CheckManifest(const std::string& dir) {
    std::ifstream in(fs::path(dir) / kManifestName);
    if (!in) return "no " + std::string(kManifestName) + " in " + dir;
    std::map<std::string, std::string> listed;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // 64 hex digits, two spaces and at least one character of name make 67, so the name starts
        // at 66. A blank line fails here too.
        if (line.size() < 67 || line[64] != ' ' || line[65] != ' ')
            return std::string(kManifestName) + " line " + std::to_string(lineNo) + ": not \"<sha-256>  <file>\"";
        listed[line.substr(66)] = line.substr(0, 64);
    }
    for (const auto& [name, sum] : listed) {
        fs::path p = fs::path(dir) / name;
        // Tested before the sum, since ReadAll gives empty text for a file it cannot open.
        if (!fs::exists(p)) return name + ": listed but missing";
        if (Sha256Hex(ReadAll(p)) != sum) return name + ": content differs from its manifest sum";
    }
    for (const std::string& n : LevelFiles(dir))
        if (!listed.count(n)) return n + ": not in the manifest";
    return {};
}

}  // namespace plexo::levels
