/*
 * Keeps settings in two in-memory layers: stored_ mirrors the rows of the file, pending_ holds the
 * writes and deletions made since the last flush. Opening checks the file and reads the whole
 * table, so the getters never query the database; they look at the pending layer first and then at
 * the stored one. A flush replays the pending layer in one transaction and folds it into the
 * stored layer only after the commit. mutex_ guards both layers, the connection and its
 * statements, and the private helpers except Put expect it to be held. The log sink and the
 * default store have mutexes of their own.
 */
#include "platform/storage/Settings.h"

#include "platform/storage/MoveAside.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <system_error>

namespace plexo::storage {

namespace {

// Never destroyed: the default store flushes (and may report) while statics
// are being torn down at exit.
std::mutex& SinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}
LogSink& Sink() {
    static auto* sink = new LogSink;
    return *sink;
}

// The sink runs with SinkMutex held, and often with a store's mutex_ held too (see Report). It
// must not call SetLogSink or that store, because neither mutex is recursive.
void WriteLine(std::string_view line) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink()) {
        Sink()(line);
    } else {
        // A string_view need not end in a zero byte, so the length is passed explicitly.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::string SqliteError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// Runs one constant statement and returns the text of its first row's first
// column (for the pragmas), or sets rc.
bool RunConstant(sqlite3* db, const char* sql, int& rc, std::string* firstValue = nullptr) {
    // On success rc is SQLITE_OK, not SQLITE_DONE, so callers test one value. On failure it keeps
    // the code of the failing prepare or step.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return false;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            // The text is copied before the next step, which invalidates SQLite's pointer.
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
        return true;
    }
    return false;
}

// The mutex covers both other fields. An unset dir means DefaultDataDir() is used, while a set but
// empty one asks for a store in memory only.
struct DefaultHolder {
    std::mutex mutex;
    std::unique_ptr<Settings> instance;
    std::optional<std::filesystem::path> dir;
};
DefaultHolder& Holder() {
    // Unlike the sink, this static is destroyed at exit, and that is what closes and flushes a
    // default store still open then.
    static DefaultHolder holder;
    return holder;
}

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

// Only absolute values count: with XDG_DATA_HOME=data and HOME=/home/u the result is
// /home/u/.local/share/plexo-vora.
std::filesystem::path DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "plexo-vora";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "plexo-vora";
    std::error_code ec;
    return std::filesystem::current_path(ec) / "plexo-vora";
}

Settings::Settings() = default;

Settings::Settings(const std::filesystem::path& file) {
    Open(file);
}

Settings::~Settings() {
    Close();
}

bool Settings::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr;
}

std::filesystem::path Settings::Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

// Called with mutex_ held, since it writes lastError_.
void Settings::Report(std::string line) {
    lastError_ = line;
    WriteLine(line);
}

std::string Settings::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

// Statements are finalized first because sqlite3_close refuses a connection that still has some.
// Null handles are accepted and handles are nulled afterwards, so this also cleans up a
// half-finished OpenFile and can be repeated.
void Settings::CloseHandles() {
    for (sqlite3_stmt** stmt : {&put_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void Settings::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return;
    std::string error;
    // On failure pending_ is left as it was, so the values stay readable until the next Open
    // clears them.
    if (!WritePending(error)) {
        Report("Settings: closing " + path_.string() + " lost " + std::to_string(pending_.size()) +
               " unsaved change(s): " + error);
    }
    CloseHandles();
}

bool Settings::Open(const std::filesystem::path& file) {
    // Close locks mutex_ itself, so it has to run before the lock below is taken.
    Close();
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = file;
    // Stays false even when no file can be used: a later Flush then fails for want of a database
    // instead of succeeding as it does for a store meant to be in memory.
    memoryOnly_ = false;
    stored_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;

    std::string error;
    bool unreadable = false;
    if (OpenFile(file, error, unreadable)) return true;
    // The connection is closed before the file may be renamed. stored_ is kept, so values already
    // read survive a failure in a later setup step.
    CloseHandles();

    std::error_code ec;
    // An open can also fail with nothing at that path, and then there is no file to move.
    if (unreadable && std::filesystem::exists(file, ec)) {
        MovedAside moved = MoveAsideDamaged(file);
        if (!moved.ok) {
            Report("Settings: " + file.string() + " is not a readable settings database (" + error +
                   ") and could not be moved aside: " + moved.error);
        } else {
            Report("Settings: " + file.string() + " is not a readable settings database (" + error + "); kept as " +
                   moved.target.string() + " and a fresh one started");
            // Rows read before the damage showed are dropped, or they would appear as stored
            // values that the fresh file lacks.
            stored_.clear();
            unreadable = false;
            // One retry only: a second failure moves nothing more and falls through to the
            // memory-only report.
            if (OpenFile(file, error, unreadable)) return true;
            CloseHandles();
            stored_.clear();
        }
    }
    Report("Settings: cannot use " + file.string() + " (" + error +
           "); settings are kept in memory only and will not be saved");
    return false;
}

// The order matters: the integrity check and LoadAll come before the journal switch and the table
// creation, so a file is judged before it is changed. `unreadable` tells Open whether to move the
// file aside. On failure db_ and some statements may be set, and the caller must run CloseHandles.
bool Settings::OpenFile(const std::filesystem::path& file, std::string& error, bool& unreadable) {
    unreadable = false;
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failed = [&](const char* step) {
        error = std::string(step) + ": " + SqliteError(db_, rc);
        unreadable = SqliteMeansUnreadable(rc);
        return false;
    };
    // After the file has been read, failures keep its values in memory for this
    // run and leave the file alone.
    auto failedAfterRead = [&](const char* step) {
        failed(step);
        unreadable = false;
        return false;
    };
    if (rc != SQLITE_OK) return failed("open");
    sqlite3_extended_result_codes(db_, 1);
    // Another connection's lock is waited for up to 1000 ms before a call gives SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 1000);

    std::string check;
    if (!RunConstant(db_, "PRAGMA quick_check", rc, &check)) return failed("integrity check");
    if (check != "ok") {
        error = "integrity check: " + check;
        unreadable = true;
        return false;
    }
    if (!LoadAll(error)) {
        unreadable = true;
        return false;
    }
    std::string mode;
    if (!RunConstant(db_, "PRAGMA journal_mode=WAL", rc, &mode)) return failedAfterRead("journal mode");
    if (mode != "wal") {
        error = "journal mode: database stays in '" + mode + "' mode";
        return false;
    }
    // In WAL mode FULL syncs the log at each commit, so a finished flush also survives a power
    // cut.
    if (!RunConstant(db_, "PRAGMA synchronous=FULL", rc)) return failedAfterRead("synchronous");
    // The value column has no declared type, so SQLite stores each value as bound, without
    // conversion. LoadAll relies on this when it compares kind with the storage class.
    if (!RunConstant(db_,
                     "CREATE TABLE IF NOT EXISTS settings("
                     "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                     rc))
        return failedAfterRead("create table");
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&put_, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&delete_, "DELETE FROM settings WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM settings"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) return failedAfterRead("prepare");
    }
    return true;
}

bool Settings::LoadAll(std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    // A new file has no settings table yet. Asking the schema first tells that normal case, which
    // loads nothing, from a real read error.
    int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
                                -1, &stmt, nullptr);
    bool hasTable = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        hasTable = sqlite3_column_int(stmt, 0) > 0;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        error = "read: " + SqliteError(db_, rc);
        return false;
    }
    if (!hasTable) return true;

    // A settings table lacking one of these columns fails here and counts as an unreadable file.
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &stmt, nullptr);
    int skipped = 0;
    // The body sets rc back to SQLITE_OK to keep the loop going, so after it only SQLITE_DONE
    // means every row was read.
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The text is fetched before its byte count, as SQLite needs for a UTF-8 length. Passing
        // the length keeps any zero bytes inside the key.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        int kind = sqlite3_column_int(stmt, 1);
        int type = sqlite3_column_type(stmt, 2);
        if (kind == kString && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            stored_[key] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
        } else if (kind == kInteger && type == SQLITE_INTEGER) {
            stored_[key] = static_cast<std::int64_t>(sqlite3_column_int64(stmt, 2));
        } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            stored_[key] = static_cast<float>(sqlite3_column_double(stmt, 2));
        } else if (kind == kFloat && type == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            stored_[key] = std::numeric_limits<float>::quiet_NaN();
        } else {
            // A skipped row is invisible to the getters but stays in the file until its key is
            // written or deleted.
            ++skipped;
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error = "read: " + SqliteError(db_, rc);
        return false;
    }
    if (skipped > 0) Report("Settings: ignored " + std::to_string(skipped) + " stored value(s) of unknown form");
    return true;
}

// Writes everything or nothing: pending_ changes only after COMMIT, so a failed call can be
// repeated.
bool Settings::WritePending(std::string& error) {
    if (pending_.empty() && !pendingDeleteAll_) return true;
    if (!db_) {
        error = "no database is open";
        return false;
    }
    int rc = SQLITE_OK;
    auto step = [&](sqlite3_stmt* stmt) {
        rc = sqlite3_step(stmt);
        // Reset and cleared after each use, so the statement can be bound again and keeps no
        // pointer to a key or value. rc still holds the result of the step.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };
    // IMMEDIATE takes the write lock at once, so a busy database is noticed before any change is
    // made.
    bool ok = RunConstant(db_, "BEGIN IMMEDIATE", rc);
    // Runs first because DeleteAll empties pending_: whatever is in the map now was set after it
    // and must survive it.
    if (ok && pendingDeleteAll_) ok = step(deleteAll_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            rc = sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = rc == SQLITE_OK && step(delete_);
            continue;
        }
        const Value& value = *it->second;
        rc = sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The variant index is the stored kind: string 0, 64-bit integer 1, float 2, matching
        // Kind. Reordering the variant would make existing files read wrongly.
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 2, static_cast<int>(value.index()));
        if (rc == SQLITE_OK) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                rc = sqlite3_bind_text64(put_, 3, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
            } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                rc = sqlite3_bind_int64(put_, 3, *integer);
            } else {
                rc = sqlite3_bind_double(put_, 3, static_cast<double>(std::get<float>(value)));
            }
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(put_);
            sqlite3_clear_bindings(put_);
            ok = false;
        } else {
            ok = step(put_);
        }
    }
    if (ok) ok = RunConstant(db_, "COMMIT", rc);
    if (!ok) {
        // The message is taken before ROLLBACK, which would replace the connection's last error.
        error = SqliteError(db_, rc);
        // Some errors end the transaction by themselves, and a failed BEGIN never starts one;
        // autocommit is off only while one is open.
        if (!sqlite3_get_autocommit(db_)) {
            int ignored = 0;
            RunConstant(db_, "ROLLBACK", ignored);
        }
        return false;
    }
    ApplyPending();
    return true;
}

void Settings::ApplyPending() {
    // Same order as in WritePending. With a=1 and b=2 stored, DeleteAll and then SetInt("a", 5)
    // leave only a=5.
    if (pendingDeleteAll_) stored_.clear();
    for (auto& [key, value] : pending_) {
        if (value) {
            stored_.insert_or_assign(key, std::move(*value));
        } else {
            stored_.erase(key);
        }
    }
    pending_.clear();
    pendingDeleteAll_ = false;
}

bool Settings::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty() && !pendingDeleteAll_) return true;
    if (memoryOnly_) {
        ApplyPending();
        return true;
    }
    std::string error;
    if (WritePending(error)) return true;
    // A pending DeleteAll counts as one change: with three keys set after it, the line says 4.
    Report("Settings: could not save " + std::to_string(pending_.size() + (pendingDeleteAll_ ? 1 : 0)) +
           " change(s) to " + path_.string() + ": " + error + "; they are kept for the next flush");
    return false;
}

bool Settings::HasPendingWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty() || pendingDeleteAll_;
}

// The pointer leads into one of the maps and is good only while mutex_ is held, so the getters
// copy the value before they return. A pending deletion hides a stored value.
const Settings::Value* Settings::Find(std::string_view key) const {
    auto p = pending_.find(key);
    if (p != pending_.end()) return p->second ? &*p->second : nullptr;
    if (pendingDeleteAll_) return nullptr;
    auto s = stored_.find(key);
    return s != stored_.end() ? &s->second : nullptr;
}

void Settings::Put(std::string_view key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        it->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key);
    if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) return *text;
    return std::string(defaultValue);
}

std::int32_t Settings::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key);
    const auto* integer = v ? std::get_if<std::int64_t>(v) : nullptr;
    // A stored 3000000000 exceeds 2147483647, so it gives the default instead of a wrapped number.
    if (!integer || *integer < std::numeric_limits<std::int32_t>::min() ||
        *integer > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*integer);
}

std::int64_t Settings::GetInt64(std::string_view key, std::int64_t defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key);
    if (const auto* integer = v ? std::get_if<std::int64_t>(v) : nullptr) return *integer;
    return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key);
    if (const auto* real = v ? std::get_if<float>(v) : nullptr) return *real;
    return defaultValue;
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Put(key, Value(std::in_place_type<std::string>, value));
}
void Settings::SetInt(std::string_view key, std::int32_t value) {
    // Widened so that 32-bit and 64-bit integers share one kind and either getter can read them.
    Put(key, Value(static_cast<std::int64_t>(value)));
}
void Settings::SetInt64(std::string_view key, std::int64_t value) {
    Put(key, Value(value));
}
void Settings::SetFloat(std::string_view key, float value) {
    Put(key, Value(value));
}

bool Settings::HasKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Find(key) != nullptr;
}

void Settings::DeleteKey(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        it->second.reset();
    } else {
        // The deletion is recorded even if the key is not stored; deleting a missing row succeeds.
        pending_.emplace(std::string(key), std::nullopt);
    }
}

void Settings::DeleteAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    pendingDeleteAll_ = true;
}

Settings& Settings::Default() {
    DefaultHolder& h = Holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    // The holder's mutex stays locked during the open, so two threads asking first still get one
    // store.
    if (!h.instance) {
        std::filesystem::path dir = h.dir ? *h.dir : DefaultDataDir();
        h.instance = dir.empty() ? std::make_unique<Settings>() : std::make_unique<Settings>(dir / kFileName);
    }
    return *h.instance;
}

void Settings::SetDefaultDataDir(std::filesystem::path dir) {
    DefaultHolder& h = Holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.dir = std::move(dir);
}

void Settings::ResetDefault() {
    DefaultHolder& h = Holder();
    std::unique_ptr<Settings> old;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        old = std::move(h.instance);
    }
    // Destroyed after the lock is released: closing may write the file and call the log sink, and
    // neither should block Default() or deadlock a sink that calls it.
    old.reset();
}

}  // namespace plexo::storage
