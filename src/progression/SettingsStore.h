#pragma once
// Kept for the service code that still uses it; the player record itself now
// lives in plexo::storage::Settings (platform/storage/Settings.h).
// The stored-settings operations the player record needs. The game's store
// (SQLite, in the player's data directory) is adapted to this in the scene;
// MemorySettingsStore serves tests and runs without a data directory.
#include <map>
#include <string>
#include <string_view>

namespace plexo {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Writes everything to disk now.
    virtual void Save() = 0;
};

class MemorySettingsStore : public SettingsStore {
public:
    bool HasKey(std::string_view key) const override { return values.contains(std::string(key)); }
    std::string GetString(std::string_view key) const override {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    }
    void SetString(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
    void Save() override { ++saves; }

    std::map<std::string, std::string> values;
    int saves = 0;
};

}  // namespace plexo
