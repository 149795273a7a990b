#include "platform/sdk/EventStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace plexo::sdk {

std::string LocalTimeIso() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

struct EventStore::Db {
    sqlite3* handle = nullptr;
    mutable std::mutex mutex;
    ~Db() {
        if (handle) sqlite3_close(handle);
    }
};

namespace {

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool QuickCheckOk(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
    }
    sqlite3_finalize(st);
    return ok;
}

sqlite3* OpenAndPrepare(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (db) sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!QuickCheckOk(db)) {
        sqlite3_close(db);
        return nullptr;
    }
    bool ok = Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
              Exec(db,
                   "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, "
                   "kind TEXT NOT NULL, name TEXT NOT NULL, payload TEXT NOT NULL)") &&
              Exec(db, "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string Column(sqlite3_stmt* st, int i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

EventStore::EventStore(std::string path) : path_(std::move(path)), db_(std::make_unique<Db>()) {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    db_->handle = OpenAndPrepare(path_);
    if (!db_->handle && std::filesystem::exists(path_, ec)) {
        // Keep the damaged file for inspection rather than overwrite it.
        std::filesystem::rename(path_, path_ + ".corrupt", ec);
        std::filesystem::remove(path_ + "-wal", ec);
        std::filesystem::remove(path_ + "-shm", ec);
        db_->handle = OpenAndPrepare(path_);
    }
}

EventStore::~EventStore() = default;

bool EventStore::IsOpen() const { return db_->handle != nullptr; }

bool EventStore::Append(const std::string& kind, const std::string& name, const std::string& payload) {
    std::lock_guard lock(db_->mutex);
    if (!db_->handle) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_->handle, "INSERT INTO events (time, kind, name, payload) VALUES (?, ?, ?, ?)", -1,
                           &st, nullptr) != SQLITE_OK)
        return false;
    std::string time = LocalTimeIso();
    sqlite3_bind_text(st, 1, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, payload.c_str(), -1, SQLITE_TRANSIENT);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

std::vector<StoredEvent> EventStore::List() const {
    std::lock_guard lock(db_->mutex);
    std::vector<StoredEvent> out;
    if (!db_->handle) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_->handle, "SELECT id, time, kind, name, payload FROM events ORDER BY id", -1, &st,
                           nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        StoredEvent e;
        e.id = sqlite3_column_int64(st, 0);
        e.time = Column(st, 1);
        e.kind = Column(st, 2);
        e.name = Column(st, 3);
        e.payload = Column(st, 4);
        out.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    return out;
}

std::string EventStore::GetMeta(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(db_->mutex);
    if (!db_->handle) return fallback;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_->handle, "SELECT value FROM meta WHERE key = ?", -1, &st, nullptr) != SQLITE_OK)
        return fallback;
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string value = fallback;
    if (sqlite3_step(st) == SQLITE_ROW) value = Column(st, 0);
    sqlite3_finalize(st);
    return value;
}

void EventStore::SetMeta(const std::string& key, const std::string& value) {
    std::lock_guard lock(db_->mutex);
    if (!db_->handle) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_->handle, "INSERT INTO meta (key, value) VALUES (?, ?) "
                                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &st, nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

}  // namespace plexo::sdk
