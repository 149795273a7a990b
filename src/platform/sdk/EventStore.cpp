/*
 * Keeps service events and a small key/value table in one SQLite database and tracks which events
 * were delivered. Opening checks the file, creates or upgrades the schema and hands the connection
 * to the store; a damaged file is moved aside and one fresh start is tried. Append adds
 * undelivered rows, Pending reads them oldest first in bounded batches, and MarkDelivered takes
 * them out of that queue. One mutex serialises the reads and writes, and without an open
 * connection they return empty results, false or the caller's fallback.
 */
#include "platform/sdk/EventStore.h"

#include <sqlite3.h>

#include "platform/engine/Log.h"
#include "platform/storage/MoveAside.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <cerrno>
#include <random>
#include <mutex>

#include <sys/random.h>

namespace plexo::sdk {

std::string NewRecordId() {
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it already has and simply retries on EINTR.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No kernel source (a very old kernel or a sandbox without the
            // call): the library's device still gives unique ids.
            std::random_device device;
            for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(device());
        }
    }
    static const char* digits = "0123456789abcdef";
    std::string id(32, '0');
    // Each byte gives two digits, high half first: 0xA7 becomes 'a' (10) and then '7', so 16 bytes
    // fill exactly the 32 characters.
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        id[2 * i] = digits[bytes[i] >> 4];
        id[2 * i + 1] = digits[bytes[i] & 15];
    }
    return id;
}

std::string LocalTimeIso() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills the caller's own struct, so threads recording at the same time do not
    // share a buffer as they would with localtime.
    localtime_r(&t, &tm);
    // The part of the second left after whole seconds: 1700000000123 ms since the epoch gives 123.
    // The text carries no zone offset.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

struct EventStore::Db {
    sqlite3* handle = nullptr;
    mutable std::mutex mutex;
    // sqlite3_close refuses to close while a prepared statement is alive, so every method here
    // finalizes its statement before it returns.
    ~Db() {
        if (handle) sqlite3_close(handle);
    }
};

namespace {

struct Opened {
    sqlite3* db = nullptr;
    std::string error;        // why it could not be used
    bool unreadable = false;  // the file itself is damaged (not busy, not a full disk)
};

// Returns either a connection that is ready for use, owned by the caller, or an error with no
// connection. The unreadable flag decides whether the constructor may move the file aside, so it
// must stay false for causes that leave the data intact.
Opened OpenAndPrepare(const std::string& path) {
    Opened out;
    sqlite3* db = nullptr;
    // The message is built before the close because sqlite3_errmsg reads from the connection.
    // SQLite usually hands back a handle even when opening fails, and that one has to be closed
    // too.
    auto fail = [&](const char* step, int rc) {
        out.error = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (code " +
                    std::to_string(rc) + ")";
        out.unreadable = storage::SqliteMeansUnreadable(rc);
        if (db) sqlite3_close(db);
        return out;
    };
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail("open", rc);
    sqlite3_extended_result_codes(db, 1);
    // A lock held by another connection is waited for up to two seconds before a statement gives
    // up as busy.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr)) != SQLITE_OK)
        return fail("integrity check", rc);
    std::string check;
    // quick_check answers with the single row "ok" or with rows describing problems; the first row
    // is enough to tell the two apart. Its text is copied before the finalize, which frees it.
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        check = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(st);
    // No row means the check could not run at all, for instance on a locked file or one that is no
    // database; the result code tells those cases apart.
    if (rc != SQLITE_ROW) return fail("integrity check", rc);
    if (check != "ok") {
        out.error = "integrity check: " + check;
        out.unreadable = true;
        sqlite3_close(db);
        return out;
    }
    // The journal mode is stored in the file, but synchronous belongs to the connection and must
    // be set at each opening. CREATE TABLE IF NOT EXISTS leaves an older events table as it is,
    // which is why its columns are looked at next.
    const char* steps[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        ("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, "
         "kind TEXT NOT NULL, name TEXT NOT NULL, payload TEXT NOT NULL, record_id TEXT, "
         "delivered INTEGER NOT NULL DEFAULT 0)"),
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    };
    for (const char* sql : steps)
        if ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(sql, rc);
    if ((rc = sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info('events') WHERE name = 'record_id'", -1, &st,
                                 nullptr)) != SQLITE_OK)
        return fail("schema check", rc);
    const bool hasIds = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!hasIds) {
        // A store from before the export: the columns arrive and every old row
        // gets its id in one transaction, so a crash here leaves the old schema
        // whole and the next start does it again.
        const char* sql =
            "BEGIN IMMEDIATE;"
            "ALTER TABLE events ADD COLUMN record_id TEXT;"
            "ALTER TABLE events ADD COLUMN delivered INTEGER NOT NULL DEFAULT 0;"
            "UPDATE events SET record_id = lower(hex(randomblob(16))) WHERE record_id IS NULL;"
            "COMMIT;";
        if ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            // sqlite3_exec stops at the first failing statement, which can leave the transaction
            // open; if BEGIN itself failed, this has nothing to undo and its error is ignored.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail("adding record ids", rc);
        }
    }
    // These come after the upgrade because both name columns an older table lacks. The second
    // index holds only undelivered rows, so finding the next batch stays cheap however many
    // delivered rows the table keeps.
    const char* indexes[] = {
        "CREATE UNIQUE INDEX IF NOT EXISTS events_record_id ON events (record_id)",
        "CREATE INDEX IF NOT EXISTS events_pending ON events (id) WHERE delivered = 0",
    };
    for (const char* sql : indexes)
        if ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(sql, rc);
    out.db = db;
    return out;
}

// SQLite owns the returned text only until the next step or finalize, so it is copied at once;
// NULL becomes an empty string.
std::string Column(sqlite3_stmt* st, int i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

EventStore::EventStore(std::string path) : path_(std::move(path)), db_(std::make_unique<Db>()) {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    // A folder that cannot be created is not reported here: opening the file then fails and gives
    // the error that is logged.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    Opened first = OpenAndPrepare(path_);
    db_->handle = first.db;
    if (db_->handle) return;
    if (!first.unreadable || !std::filesystem::exists(path_, ec)) {
        // Busy, a full disk, no folder: the file may be sound, so it stays.
        engine::Log::Error("Event store: cannot open " + path_ + " (" + first.error +
                           "); events of this run are not stored");
        return;
    }
    // Kept for inspection, never overwritten, with its journal alongside.
    storage::MovedAside moved = storage::MoveAsideDamaged(path_);
    if (!moved.ok) {
        engine::Log::Error("Event store: " + path_ + " is not a readable database (" + first.error +
                           ") and could not be moved aside: " + moved.error + "; events of this run are not stored");
        return;
    }
    // The path is free after the move, so this opening creates a new database. It is tried once; a
    // second failure leaves the handle null and the store closed.
    Opened fresh = OpenAndPrepare(path_);
    db_->handle = fresh.db;
    engine::Log::Error("Event store: " + path_ + " is not a readable database (" + first.error + "); kept as " +
                       moved.target.string() +
                       (db_->handle ? " and a fresh one started"
                                    : ", but a fresh one cannot be opened either (" + fresh.error + ")"));
}

EventStore::~EventStore() = default;

// The handle is set only in the constructor, so it can be read without the lock.
bool EventStore::IsOpen() const { return db_->handle != nullptr; }

// The row gets its delivered mark of 0 from the column default, so it joins the queue at once.
// Returns true only when the insert completed.
bool EventStore::Append(const std::string& kind, const std::string& name, const std::string& payload) {
    bool ok = false;
    std::function<void()> onAppend;
    {
        std::lock_guard lock(db_->mutex);
        // Copied under the lock and called after its release: the callback may then use the store
        // itself, which would otherwise deadlock on the non-recursive mutex, and SetOnAppend may
        // replace it meanwhile.
        onAppend = onAppend_;
        if (!db_->handle) return false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_->handle,
                               "INSERT INTO events (time, kind, name, payload, record_id) VALUES (?, ?, ?, ?, ?)", -1,
                               &st, nullptr) != SQLITE_OK)
            return false;
        std::string time = LocalTimeIso();
        std::string recordId = NewRecordId();
        sqlite3_bind_text(st, 1, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, payload.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, recordId.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    if (ok && onAppend) onAppend();
    return ok;
}

void EventStore::SetOnAppend(std::function<void()> onAppend) {
    std::lock_guard lock(db_->mutex);
    onAppend_ = std::move(onAppend);
}

namespace {

// ReadEvent fetches columns by position, and Pending measures columns 3 and 4, so a change of this
// order must be made in all three places.
constexpr const char* kEventColumns = "id, time, kind, name, payload, record_id, delivered";

StoredEvent ReadEvent(sqlite3_stmt* st) {
    StoredEvent e;
    e.id = sqlite3_column_int64(st, 0);
    e.time = Column(st, 1);
    e.kind = Column(st, 2);
    e.name = Column(st, 3);
    e.payload = Column(st, 4);
    e.recordId = Column(st, 5);
    e.delivered = sqlite3_column_int(st, 6) != 0;
    return e;
}

}  // namespace

std::vector<StoredEvent> EventStore::List() const {
    std::lock_guard lock(db_->mutex);
    std::vector<StoredEvent> out;
    if (!db_->handle) return out;
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT ") + kEventColumns + " FROM events ORDER BY id";
    if (sqlite3_prepare_v2(db_->handle, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(ReadEvent(st));
    sqlite3_finalize(st);
    return out;
}

// Reads without marking anything: the same rows come back until MarkDelivered is called or afterId
// moves past them.
std::vector<StoredEvent> EventStore::Pending(std::size_t maxCount, std::size_t maxBytes, std::int64_t afterId) const {
    std::lock_guard lock(db_->mutex);
    std::vector<StoredEvent> out;
    if (!db_->handle || maxCount == 0) return out;
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT ") + kEventColumns +
                            " FROM events WHERE delivered = 0 AND id > ? ORDER BY id LIMIT ?";
    if (sqlite3_prepare_v2(db_->handle, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    sqlite3_bind_int64(st, 1, afterId);
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(maxCount));
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Sizes are read before the text itself, so a batch never holds more than it may.
        const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(st, 3)) +
                                 static_cast<std::size_t>(sqlite3_column_bytes(st, 4));
        // With maxBytes 100 and records of 60 and 50 bytes, the second would make 110 and waits
        // for the next batch. A first record of 300 bytes is still taken, since otherwise it would
        // block the queue for good.
        if (!out.empty() && bytes + size > maxBytes) break;
        bytes += size;
        out.push_back(ReadEvent(st));
    }
    sqlite3_finalize(st);
    return out;
}

// Ids that match no row, or one already marked, change nothing and do not count as failures, so
// repeating a call is harmless.
bool EventStore::MarkDelivered(const std::vector<std::int64_t>& ids) {
    std::lock_guard lock(db_->mutex);
    if (!db_->handle) return false;
    if (ids.empty()) return true;
    if (sqlite3_exec(db_->handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_->handle, "UPDATE events SET delivered = 1 WHERE id = ?", -1, &st, nullptr) ==
              SQLITE_OK;
    for (std::size_t i = 0; ok && i < ids.size(); ++i) {
        sqlite3_bind_int64(st, 1, ids[i]);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // A statement must be reset before new values can be bound, so the next id depends on
        // this.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (ok && sqlite3_exec(db_->handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    // Reached when the prepare, an update or the commit failed; it drops the marks made so far and
    // ends the transaction, so that a later BEGIN can succeed.
    sqlite3_exec(db_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

EventStore::Counts EventStore::CountRecords() const {
    std::lock_guard lock(db_->mutex);
    Counts c;
    if (!db_->handle) return c;
    sqlite3_stmt* st = nullptr;
    // One statement reads both counts, so they describe the same moment: 3 pending out of 10 rows
    // gives 7 delivered.
    if (sqlite3_prepare_v2(db_->handle,
                           "SELECT (SELECT count(*) FROM events WHERE delivered = 0), (SELECT count(*) FROM events)",
                           -1, &st, nullptr) != SQLITE_OK)
        return c;
    if (sqlite3_step(st) == SQLITE_ROW) {
        c.pending = sqlite3_column_int64(st, 0);
        c.delivered = sqlite3_column_int64(st, 1) - c.pending;
    }
    sqlite3_finalize(st);
    return c;
}

// The fallback stands for a missing key, a closed store or a failed query; a stored empty value
// comes back as empty.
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
    // Inserts the key or, when it exists, overwrites its value in one statement, so each key keeps
    // a single row.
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
