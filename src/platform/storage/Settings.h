#pragma once
// Stored settings: typed values under text keys, kept in one SQLite database
// file in the player's data directory.
//
// Writes collect in memory (reads see them at once) and reach the file in one
// transaction at Flush() and when the store closes, so a crash at any moment
// leaves the file as of the last completed flush, never half of one. A file that
// cannot be read is moved aside and a fresh store started; a failed flush keeps
// its writes for the next one. Nothing here throws.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace plexo::storage {

// Where error lines go (default: stderr). The game points it at its log. The
// default store flushes when the process exits, so a sink that cannot outlive
// main() should be cleared (SetLogSink(nullptr)) or Settings::ResetDefault()
// called before main() returns.
using LogSink = std::function<void(std::string_view line)>;
void SetLogSink(LogSink sink);

// $XDG_DATA_HOME/plexo-vora, else $HOME/.local/share/plexo-vora, else ./plexo-vora.
std::filesystem::path DefaultDataDir();

class Settings {
public:
    static constexpr const char* kFileName = "settings.db";

    // A store that keeps values in memory only (Flush succeeds, nothing persists).
    Settings();
    // Opens (or creates) the database file; see Open.
    explicit Settings(const std::filesystem::path& file);
    ~Settings();  // flushes, then closes
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Flushes and closes any open file, then opens this one, creating it and its
    // folder if needed. A file that is not a readable database is renamed to
    // "<name>.corrupt-<UTC time>" (never over an earlier copy; its journal
    // files alongside) and a fresh one created, with one error line. Returns false when no
    // file could be used at all; the store then keeps values in memory and every
    // Flush reports failure.
    bool Open(const std::filesystem::path& file);
    // Flushes, then closes. Values stay readable in memory.
    void Close();
    bool IsOpen() const;
    std::filesystem::path Path() const;

    // A key holds one kind of value; reading it as another kind gives the default
    // (as does a 64-bit value read with GetInt when it does not fit 32 bits).
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetInt64(std::string_view key, std::int64_t value);
    void SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every pending change in one transaction. False (with an error line)
    // when it could not; the changes stay pending and the next Flush retries them.
    bool Flush();
    bool HasPendingWrites() const;
    // The last error line written by this store, empty if none.
    std::string LastError() const;

    // The process-wide store the game uses: "settings.db" in the default data
    // folder, opened at first use. Do not keep the reference across ResetDefault.
    static Settings& Default();
    // Folder for the default store (the game's --data-dir); an empty path keeps
    // the default store in memory only, which is what tests of other parts want.
    // Takes effect at the next open: call before the first Default() or after ResetDefault().
    static void SetDefaultDataDir(std::filesystem::path dir);
    // Flushes and closes the default store; the next Default() opens a fresh instance.
    static void ResetDefault();

private:
    using Value = std::variant<std::string, std::int64_t, float>;
    enum Kind : int { kString = 0, kInteger = 1, kFloat = 2 };

    const Value* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);
    bool OpenFile(const std::filesystem::path& file, std::string& error, bool& unreadable);
    bool LoadAll(std::string& error);
    bool WritePending(std::string& error);
    // Makes the pending changes the stored values (after they are written, or
    // at once for a store kept in memory). Called with mutex_ held.
    void ApplyPending();
    void CloseHandles();
    void Report(std::string line);

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool memoryOnly_ = true;  // no file wanted: flushes succeed without writing
    std::map<std::string, Value, std::less<>> stored_;                 // as in the file
    std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt = delete
    bool pendingDeleteAll_ = false;
    std::string lastError_;
};

}  // namespace plexo::storage
