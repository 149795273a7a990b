/*
 * Stored events are delivered from the local stores to a database table over HTTP, as INSERT
 * requests with one JSON row per line. A worker thread runs the loop in Run: it picks a source
 * whose records are due, and SendBatch posts them and marks them delivered only after a good
 * answer. A batch without one stays pending and is sent again after a growing wait, so a record
 * can arrive more than once. Callers and the worker meet in Shared, under its mutex. The settings
 * part loads, checks and stores the server address and limits, and keeps the password in an
 * owner-only file.
 */
#include "platform/sdk/EventExport.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"

namespace plexo::sdk {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Accepts 1 to 64 characters, the first not a digit. SendBatch puts these names between backquotes
// in the query text, so a backquote or space must not get through here.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0])) && s[0] != '_') return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Works byte by byte, so a space becomes %20, a backquote %60, and a two-byte UTF-8 letter two
// escapes.
std::string PercentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The typed columns of one row. Keys and values are parallel arrays: entry n of stringKeys belongs
// to entry n of stringValues, so both must be pushed together.
struct Flat {
    Json stringKeys = Json::array(), stringValues = Json::array();
    Json intKeys = Json::array(), intValues = Json::array();
    Json floatKeys = Json::array(), floatValues = Json::array();
    std::optional<std::int64_t> level;
};

std::optional<std::int64_t> LevelFrom(const Json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // At most nine digits, so the conversion below can neither overflow nor throw. "12" gives
        // 12; "-3", "1.5" and "" give no level.
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoll(s);
    }
    return std::nullopt;
}

// Top-level members by type; nested objects (the attribution's partner and
// callback parameters) under "outer.inner"; arrays as their JSON text.
void Flatten(const Json& object, const std::string& prefix, Flat& out) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = prefix + it.key();
        const Json& v = it.value();
        // The bare key is compared, so a nested level counts too:
        // {"callbackParameters":{"level":"7"}} sets the level to 7 and also adds the string
        // "callbackParameters.level". The first usable one met is kept; one that cannot be read
        // leaves the place open for a later one.
        if (it.key() == "level" && !out.level) out.level = LevelFrom(v);
        if (v.is_object()) {
            Flatten(v, key + ".", out);
        } else if (v.is_string()) {
            out.stringKeys.push_back(key);
            out.stringValues.push_back(v);
        } else if (v.is_boolean()) {
            // Booleans join the integer columns as 1 and 0.
            out.intKeys.push_back(key);
            out.intValues.push_back(v.get<bool>() ? 1 : 0);
        } else if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            // This test must come before the integer one, which is also true for unsigned numbers.
            // A value past the signed 64-bit range is kept exactly, as text, where the integer
            // column would change it.
            out.stringKeys.push_back(key);
            out.stringValues.push_back(Dump(v));
        } else if (v.is_number_integer()) {
            out.intKeys.push_back(key);
            out.intValues.push_back(v.get<std::int64_t>());
        } else if (v.is_number_float() && std::isfinite(v.get<double>())) {
            out.floatKeys.push_back(key);
            out.floatValues.push_back(v);
        } else if (!v.is_null()) {
            // Arrays end up here as JSON text. Nulls are left out altogether, key included.
            out.stringKeys.push_back(key);
            out.stringValues.push_back(Dump(v));
        }
    }
}

// The record's date for the table's partitions: taken from the record itself,
// so every repeat of a record lands in the partition its first copy did.
std::string DateOf(const std::string& time) {
    // The length is checked first, which makes the fixed positions valid. "2024-05-06T07:08:09"
    // gives "2024-05-06"; text of another shape falls to the fixed date, so the column still holds
    // a date.
    if (time.size() >= 10 && std::isdigit(static_cast<unsigned char>(time[0])) && time[4] == '-' && time[7] == '-')
        return time.substr(0, 10);
    return "1970-01-01";
}

// Takes the text up to the first line break and strips trailing white space, such as the carriage
// return of a CRLF ending. A cut line can be three bytes longer than max because of the dots.
std::string FirstLine(const std::string& text, std::size_t max) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.size() > max) line = line.substr(0, max) + "...";
    return line;
}

// The host part of "scheme://host[:port][/...]" (brackets kept off an IPv6 literal).
std::string HostOf(const std::string& rest) {
    // An IPv6 literal holds colons itself, so it must be taken by its brackets: "[::1]:8123" gives
    // "::1", where the plain rule below would stop at the first colon. An unclosed bracket gives
    // an empty host.
    if (!rest.empty() && rest[0] == '[') {
        const auto close = rest.find(']');
        return close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find_first_of(":/"));
}

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// The password file lives in the folder of the settings' own file. Settings without a path give an
// empty path, which callers take as having nowhere to keep a password.
std::filesystem::path PasswordFileOf(const storage::Settings& stored) {
    const std::filesystem::path db = stored.Path();
    if (db.empty()) return {};
    return db.parent_path() / EventExportSettings::kPasswordFile;
}

constexpr std::size_t kMaxPasswordBytes = 4096;

// Reads the password file; empty result and no problem when there is none.
std::string ReadPasswordFile(const std::filesystem::path& file, std::string& problem) {
    if (file.empty()) return {};
    // A symbolic link as the last path element is refused, and O_NONBLOCK keeps the open from
    // hanging on a named pipe before its type is checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is the normal case of no password. Other failures are
        // reported, so a password that is there but unreadable is not silently taken as absent.
        if (errno != ENOENT) problem = "the password file " + file.string() + " cannot be read (" + std::strerror(errno) + ")";
        return {};
    }
    std::string text;
    struct stat st {};
    // The checks use the open descriptor and not the path, so the file examined is the one that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "the password file " + file.string() + " is not a plain file";
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = "the password file " + file.string() + " may be read by others; allow only its owner (chmod 600)";
    } else if (st.st_size > static_cast<off_t>(kMaxPasswordBytes)) {
        problem = "the password file " + file.string() + " is too long";
    } else {
        char buf[kMaxPasswordBytes];
        ssize_t n = 0;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < kMaxPasswordBytes) text.append(buf, static_cast<std::size_t>(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    }
    ::close(fd);
    // With a problem set, no text is handed out, so callers need not look at both.
    return problem.empty() ? text : std::string();
}

// Writes the password through a temporary owner-only file renamed into place,
// so it is never readable by others, not even for a moment.
std::string WritePasswordFile(const std::filesystem::path& file, const std::string& password) {
    std::error_code ec;
    // An empty password means there is none: the file is removed, and reading it later gives an
    // empty password without a problem.
    if (password.empty()) {
        std::filesystem::remove(file, ec);
        return {};
    }
    const std::filesystem::path temp = file.string() + ".new";
    // A temporary file left by an interrupted run would make the exclusive create below fail.
    std::filesystem::remove(temp, ec);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("the password file cannot be written (") + std::strerror(errno) + ")";
    // The mode given to open is narrowed by the process's umask; this sets it to exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < password.size()) {
        // A write may take only part of the text, so the loop continues from what was accepted.
        // Zero or an error ends it.
        const ssize_t n = ::write(fd, password.data() + done, password.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The call stands before "&& ok" so that it runs even after a failure; in the next line that
    // keeps the descriptor from leaking. Syncing before the rename keeps the final name from
    // pointing at text that has not reached the disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return "the password file cannot be written";
    }
    return {};
}

}  // namespace

// Returns the first problem found as a sentence, or an empty string when there is none. Settings
// that are not configured count as having no problem.
std::string EventExportSettings::Problem() const {
    if (!Configured()) return {};
    const std::string scheme = net::UrlScheme(address);
    if (scheme != "http" && scheme != "https") return "the address must start with http:// or https://";
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return "the address holds spaces or control characters";
    // The scheme has been checked by now, so what follows "://" is the server part.
    const std::string rest = address.substr(address.find("://") + 3);
    if (rest.empty() || rest[0] == '/') return "the address names no server";
    // SendBatch appends "/?query=" to the address, so a query or fragment already in it would
    // break the request's URL.
    if (rest.find_first_of("?#@") != std::string::npos)
        return "the address must be the server alone (no query, fragment or credentials; the user and password are "
               "settings of their own)";
    if (!passwordProblem.empty()) return passwordProblem;
    // Basic authentication over plain HTTP shows the password to the network.
    if (!password.empty() && scheme == "http" && !IsLoopbackHost(HostOf(rest)))
        return "a password is sent only over https:// (plain http:// only to this machine)";
    if (!IsIdentifier(database)) return "the database name must be letters, digits and underscores";
    if (!IsIdentifier(table)) return "the table name must be letters, digits and underscores";
    if (batchMaxRecords == 0 || batchMaxBytes == 0) return "batches must allow at least one record";
    return {};
}

EventExportSettings EventExportSettings::FromStored(const storage::Settings& stored) {
    EventExportSettings s;
    s.address = stored.GetString(kAddressKey);
    s.database = stored.GetString(kDatabaseKey, s.database);
    s.table = stored.GetString(kTableKey, s.table);
    s.user = stored.GetString(kUserKey);
    // A non-empty environment variable wins, and the file is then not even opened, so a fault in
    // the file cannot block the export.
    if (const char* env = std::getenv(kPasswordEnv); env && *env)
        s.password = env;
    else
        s.password = ReadPasswordFile(PasswordFileOf(stored), s.passwordProblem);
    // Read as signed 64-bit numbers and compared before the cast: a stored -1 is thus refused
    // instead of turning into a huge size.
    const std::int64_t records = stored.GetInt64(kBatchRecordsKey, static_cast<std::int64_t>(s.batchMaxRecords));
    const std::int64_t bytes = stored.GetInt64(kBatchBytesKey, static_cast<std::int64_t>(s.batchMaxBytes));
    // Out-of-range values keep the defaults: a batch of no records would never go.
    if (records > 0 && records <= 100000) s.batchMaxRecords = static_cast<std::size_t>(records);
    // The upper limit is 64 << 20, or 67,108,864 bytes.
    if (bytes > 0 && bytes <= (64 << 20)) s.batchMaxBytes = static_cast<std::size_t>(bytes);
    const float age = stored.GetFloat(kBatchAgeKey, static_cast<float>(s.batchMaxAgeSeconds));
    // Zero is allowed and makes a record due as soon as it is seen. The finite test also keeps NaN
    // and infinity out of the duration arithmetic in Run.
    if (std::isfinite(age) && age >= 0 && age <= 86400) s.batchMaxAgeSeconds = age;
    return s;
}

// Returns an empty string on success, otherwise the reason the password was not kept. The other
// settings are already set by then. The password goes to its own file and not among the settings.
std::string EventExportSettings::Store(storage::Settings& stored) const {
    stored.SetString(kAddressKey, address);
    stored.SetString(kDatabaseKey, database);
    stored.SetString(kTableKey, table);
    stored.SetString(kUserKey, user);
    stored.SetInt64(kBatchRecordsKey, static_cast<std::int64_t>(batchMaxRecords));
    stored.SetInt64(kBatchBytesKey, static_cast<std::int64_t>(batchMaxBytes));
    stored.SetFloat(kBatchAgeKey, static_cast<float>(batchMaxAgeSeconds));
    const std::filesystem::path file = PasswordFileOf(stored);
    if (file.empty()) return password.empty() ? std::string() : "no data folder to keep the password in";
    return WritePasswordFile(file, password);
}

// Both services log a kind called "event", and all of them share one table, so the source is
// worked into the name. Kinds not listed pass through unchanged.
std::string EventExport::KindOf(const std::string& source, const std::string& localKind) {
    if (source == "analytics") {
        if (localKind == "event") return "analytics_event";
        if (localKind == "collection") return "analytics_collection";
        return localKind;  // user_property, user_id
    }
    if (localKind == "event") return "attribution_event";
    if (localKind == "start") return "attribution_start";
    return localKind;  // ad_revenue, deeplink
}

// Builds one line of the request body. The payload goes along twice: split into typed columns for
// querying, and as the untouched text.
std::string EventExport::Row(const std::string& source, const std::string& installId, const StoredEvent& e) {
    Flat flat;
    // With exceptions off, bad JSON gives a discarded value that is not an object. The row then
    // has empty arrays but still carries the payload text, so a damaged record does not stop its
    // batch.
    Json payload = Json::parse(e.payload, nullptr, false);
    if (payload.is_object()) Flatten(payload, "", flat);
    nlohmann::ordered_json row;
    row["record_id"] = e.recordId;
    row["install_id"] = installId;
    row["source"] = source;
    row["seq"] = e.id;
    row["kind"] = KindOf(source, e.kind);
    row["name"] = e.name;
    row["time"] = e.time;
    row["event_date"] = DateOf(e.time);
    // A missing level, or one outside 32 bits such as 3000000000, becomes 0.
    row["level"] = flat.level && *flat.level >= INT32_MIN && *flat.level <= INT32_MAX ? *flat.level : 0;
    row["string_keys"] = std::move(flat.stringKeys);
    row["string_values"] = std::move(flat.stringValues);
    row["int_keys"] = std::move(flat.intKeys);
    row["int_values"] = std::move(flat.intValues);
    row["float_keys"] = std::move(flat.floatKeys);
    row["float_values"] = std::move(flat.floatValues);
    row["payload"] = e.payload;
    // Line breaks inside values are escaped by the dump, so a row stays on one line, as the format
    // needs.
    return row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// State shared by callers, the worker and the stores' append hooks, guarded by the mutex. It sits
// in a shared pointer so that a hook can hold it weakly and find it gone instead of touching a
// destroyed export.
struct EventExport::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;             // the worker waits on it
    mutable std::condition_variable changed;  // WaitDelivered waits on it
    bool stopping = false;
    // Set with each wake-up and cleared by the worker when its wait ends. A poke made while the
    // worker is busy sending thus stays and ends its next wait at once.
    bool poked = false;
    bool flush = false;
    std::int64_t inFlight = 0;
    std::string lastError;
    // Starts at the clock's epoch, so the first attempt needs no waiting.
    Clock::time_point nextAttempt{};
    bool backingOff = false;
    bool offline = false;
    std::size_t largestBatchBytes = 0;
};

namespace {
// One request's answer; shared with the HTTP worker, so an answer that comes
// after the export gave up on it (or went away) lands somewhere safe.
struct Reply {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    net::HttpResponse response;
};
}  // namespace

// The thread is started last, when settings, sources and hooks are in place; the worker then reads
// settings and sources without a lock, as they no longer change.
EventExport::EventExport(EventExportSettings settings, std::vector<EventExportSource> sources, Options options)
    : settings_(std::move(settings)),
      sources_(std::move(sources)),
      options_(std::move(options)),
      shared_(std::make_shared<Shared>()),
      http_(std::make_unique<net::HttpClient>()) {
    while (!settings_.address.empty() && settings_.address.back() == '/') settings_.address.pop_back();
    if (!options_.reachable) options_.reachable = [] { return net::Reachability::IsInternetReachable(); };
    // Sources without an open store go here, which lets the code below use each store without a
    // null check.
    std::erase_if(sources_, [](const EventExportSource& s) { return !s.store || !s.store->IsOpen(); });
    std::weak_ptr<Shared> weak = shared_;
    for (auto& s : sources_) {
        s.store->SetOnAppend([weak] {
            if (auto shared = weak.lock()) {
                {
                    std::lock_guard lock(shared->mutex);
                    shared->poked = true;
                }
                shared->wake.notify_one();
            }
        });
    }
    worker_ = std::thread([this] { Run(); });
}

// The order matters: the worker is told to stop and joined first, since it uses the stores and the
// HTTP client. A send in progress looks at the stop flag about every 50 ms, so it does not hold
// the join for the full request time.
EventExport::~EventExport() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& s : sources_) s.store->SetOnAppend(nullptr);
    http_.reset();
}

// Asks for everything waiting to go now, whatever its age, and ends a back-off by moving the next
// attempt to the present. It returns at once; WaitDelivered is the way to wait. While offline the
// request stays set until the network is back.
void EventExport::Flush() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->flush = true;
        shared_->poked = true;
        shared_->nextAttempt = Clock::now();
    }
    shared_->wake.notify_one();
}

EventExportStatus EventExport::Status() const {
    // The stores are counted before the lock is taken, so their reads do not hold up the worker.
    // The counts and the shared fields may therefore be moments apart.
    EventExportStatus s;
    for (const auto& src : sources_) {
        EventStore::Counts c = src.store->CountRecords();
        s.queued += c.pending;
        s.delivered += c.delivered;
    }
    std::lock_guard lock(shared_->mutex);
    s.inFlight = shared_->inFlight;
    s.lastError = shared_->lastError;
    s.offline = shared_->offline;
    s.largestBatchBytes = shared_->largestBatchBytes;
    if (shared_->backingOff) {
        const double left = std::chrono::duration<double>(shared_->nextAttempt - Clock::now()).count();
        // The time may have passed while the worker has not yet woken, which would give a negative
        // wait.
        s.nextAttemptIn = std::max(0.0, left);
    }
    return s;
}

bool EventExport::WaitDelivered(std::chrono::milliseconds timeout) const {
    const auto end = Clock::now() + timeout;
    while (true) {
        // Status takes the shared mutex itself, so it must be called before the lock below; the
        // other order would deadlock. The queue is checked before the time, so a zero timeout
        // still gets one look.
        if (Status().queued == 0) return true;
        if (Clock::now() >= end) return false;
        std::unique_lock lock(shared_->mutex);
        // The notice from SendBatch only shortens this wait. The queue is looked at again after 20
        // ms at the latest, so a missed notice costs little.
        shared_->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

// Sends as many leading records as fit and returns true once they are marked delivered. It runs on
// the worker thread and blocks until an answer, a stop or loss of the network. Run passes only
// non-empty batches.
bool EventExport::SendBatch(const EventExportSource& source, std::vector<StoredEvent> batch) {
    std::string body;
    std::vector<std::int64_t> ids;
    ids.reserve(batch.size());
    for (const auto& e : batch) {
        std::string row = Row(source.name, options_.installId, e);
        // The rest of the slice stays undelivered and leads the next batch.
        if (!ids.empty() && body.size() + row.size() + 1 > settings_.batchMaxBytes) break;
        body += row;
        body += '\n';
        ids.push_back(e.id);
    }
    // The records are now in the body, so their memory is freed before the possibly long wait.
    batch.clear();
    batch.shrink_to_fit();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->inFlight = static_cast<std::int64_t>(ids.size());
        shared_->largestBatchBytes = std::max(shared_->largestBatchBytes, body.size());
    }
    net::HttpRequest req;
    req.url = settings_.address + "/?query=" +
              PercentEncode("INSERT INTO `" + settings_.database + "`.`" + settings_.table + "` FORMAT JSONEachRow");
    req.body = std::move(body);
    req.contentType = "text/plain; charset=utf-8";
    req.username = settings_.user;
    req.password = settings_.password;
    req.connectTimeoutMs = settings_.connectTimeoutMs;
    req.totalTimeoutMs = settings_.requestTimeoutMs;
    req.maxBytes = 64 * 1024;  // an acknowledgement is empty; an error is a line or two
    // No redirect is followed, so the rows and the password go only to the configured address.
    req.maxRedirects = 0;
    auto reply = std::make_shared<Reply>();
    // The handler captures the reply alone and not this object, so it may run after SendBatch has
    // returned.
    http_->Post(std::move(req), [reply](net::HttpResponse r) {
        {
            std::lock_guard lock(reply->mutex);
            reply->response = std::move(r);
            reply->done = true;
        }
        reply->cv.notify_all();
    });

    std::string error;
    bool answered = false;
    net::HttpResponse response;
    while (true) {
        {
            std::unique_lock lock(reply->mutex);
            // Waiting in short slices lets the loop look at the stop flag and the network between
            // them.
            if (reply->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return reply->done; })) {
                response = std::move(reply->response);
                answered = true;
                break;
            }
        }
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->stopping) break;
        }
        if (!options_.reachable()) {
            // The connection is gone with the network: the batch counts as not
            // acknowledged, whether or not the server took it (it goes again).
            error = "the network went away while sending";
            break;
        }
    }
    bool ok = false;
    if (answered) {
        if (response.Ok()) {
            // Three outcomes are told apart: accepted, no complete answer (the transport's error),
            // and an answer with an error status, whose first line usually says why.
            ok = true;
        } else if (!response.completed) {
            error = response.error.empty() ? "no answer" : response.error;
        } else {
            error = "HTTP " + std::to_string(response.status);
            const std::string line = FirstLine(response.body, 300);
            if (!line.empty()) error += ": " + line;
        }
    } else if (error.empty()) {
        error = "stopped while sending";
    }
    // Marking comes after the server's acceptance; the other way round, a crash in between would
    // lose the batch. If marking fails, the records go again with the same record_id, by which
    // copies can be told.
    if (ok && !source.store->MarkDelivered(ids)) {
        ok = false;
        error = "the batch was delivered but could not be marked so in " + source.name + "; it goes again";
    }
    if (!settings_.password.empty()) {
        for (std::size_t at; (at = error.find(settings_.password)) != std::string::npos;)
            error.replace(at, settings_.password.size(), "***");
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->inFlight = 0;
        // Empty after a success, so an old error does not linger in Status.
        shared_->lastError = error;
    }
    shared_->changed.notify_all();
    return ok;
}

// Each round checks for a stop, then the network, then the back-off, and only then looks for a
// source that is due and sends one batch. Every wait goes through waitUntil, so an append, a flush
// or the destructor can cut it short.
void EventExport::Run() {
    const auto maxAge = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(settings_.batchMaxAgeSeconds));
    std::mt19937_64 random{std::random_device{}()};
    int failures = 0;
    bool wasOffline = false;
    // Per source: when records were first seen waiting, the count at the last look, and whether
    // their text fills a batch. A count of -1 matches no real count and so forces a fresh
    // measurement.
    std::vector<std::optional<Clock::time_point>> waitingSince(sources_.size());
    std::vector<std::int64_t> lastCount(sources_.size(), -1);
    std::vector<bool> full(sources_.size(), false);
    bool starting = true;
    std::size_t next = 0;

    auto waitUntil = [&](Clock::time_point until) {
        std::unique_lock lock(shared_->mutex);
        // The condition is tested before sleeping too, so a poke made before the wait is not lost.
        shared_->wake.wait_until(lock, until, [&] { return shared_->stopping || shared_->poked; });
        shared_->poked = false;
    };

    while (true) {
        bool flush;
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->stopping) return;
            flush = shared_->flush;
        }
        Clock::time_point now = Clock::now();
        // Called without the lock, since this is a function supplied from outside and may be slow
        // or call back into the export.
        const bool online = options_.reachable();
        {
            std::lock_guard lock(shared_->mutex);
            shared_->offline = !online;
        }
        if (!online) {
            wasOffline = true;
            waitUntil(now + options_.pollInterval);
            continue;
        }
        if (wasOffline) {
            // Back on the network: what waits goes now, with a fresh back-off.
            wasOffline = false;
            failures = 0;
            std::lock_guard lock(shared_->mutex);
            shared_->backingOff = false;
            shared_->nextAttempt = now;
        }
        Clock::time_point nextAttempt;
        {
            std::lock_guard lock(shared_->mutex);
            nextAttempt = shared_->nextAttempt;
        }
        if (now < nextAttempt) {
            // Even a long back-off is slept in pieces of at most the poll interval, so a lost
            // network is noticed meanwhile.
            waitUntil(std::min(nextAttempt, now + options_.pollInterval));
            continue;
        }

        Clock::time_point deadline = now + options_.pollInterval;
        bool anyWaiting = false;
        std::optional<std::size_t> due;
        for (std::size_t k = 0; k < sources_.size(); ++k) {
            // Starts at the source after the last one served and wraps round: with two sources and
            // next at 1, the order is 1, then 0.
            const std::size_t i = (next + k) % sources_.size();
            EventStore& store = *sources_[i].store;
            const std::int64_t count = store.CountRecords().pending;
            if (count == 0) {
                // The age is dropped only when the source is empty. Records left over from a
                // partly sent slice keep the old start time and so become due sooner.
                waitingSince[i].reset();
                lastCount[i] = 0;
                full[i] = false;
                continue;
            }
            anyWaiting = true;
            // A backlog found at start has waited long enough already.
            if (!waitingSince[i]) waitingSince[i] = starting ? now - maxAge : now;
            // The text is read only when the count has changed, which spares the store a full read
            // on each idle round.
            if (count != lastCount[i] && count < static_cast<std::int64_t>(settings_.batchMaxRecords)) {
                // Fewer records than a batch holds: full only when their text is.
                auto peek = store.Pending(settings_.batchMaxRecords, settings_.batchMaxBytes);
                std::size_t bytes = 0;
                for (const auto& e : peek) bytes += e.name.size() + e.payload.size();
                full[i] = static_cast<std::int64_t>(peek.size()) < count || bytes >= settings_.batchMaxBytes;
            }
            lastCount[i] = count;
            if (flush || full[i] || count >= static_cast<std::int64_t>(settings_.batchMaxRecords) ||
                now - *waitingSince[i] >= maxAge) {
                due = i;
                break;
            }
            // Not due yet: the sleep must end when the oldest wait of these sources reaches the
            // maximum age, if that comes before the poll interval.
            deadline = std::min(deadline, *waitingSince[i] + maxAge);
        }
        starting = false;
        // The flush request is dropped only after a pass that found all sources empty, so one call
        // to Flush covers as many batches as it takes.
        if (!anyWaiting && flush) {
            std::lock_guard lock(shared_->mutex);
            shared_->flush = false;
        }
        if (!due) {
            waitUntil(deadline);
            continue;
        }
        const std::size_t i = *due;
        // The turn moves on even if this send fails, so a busy source cannot keep the others from
        // being served.
        next = (i + 1) % sources_.size();
        auto batch = sources_[i].store->Pending(settings_.batchMaxRecords, settings_.batchMaxBytes);
        if (batch.empty()) continue;
        // After a send, new records could bring the count back to its old value with different
        // text, so the measurement must not be reused.
        lastCount[i] = -1;
        if (SendBatch(sources_[i], std::move(batch))) {
            failures = 0;
            std::lock_guard lock(shared_->mutex);
            shared_->backingOff = false;
        } else {
            {
                std::lock_guard lock(shared_->mutex);
                // A send cut short by shutdown is no failure: it causes no back-off or warning,
                // and its records stay pending.
                if (shared_->stopping) return;
            }
            ++failures;
            // Doubling waits with a random share taken off, so a fleet of
            // devices that failed together does not come back together.
            double wait = settings_.backoffInitialSeconds * std::pow(2.0, std::min(failures - 1, 30));
            // With an initial wait of 2 s and a maximum of 60 s, failures give 2, 4, 8, 16, 32 and
            // then 60 s. The exponent is held at 30 so the power stays finite however long the
            // failures last.
            wait = std::min(wait, settings_.backoffMaxSeconds);
            // Takes between half and all of the wait, so 60 s becomes something from 30 to 60 s.
            wait *= std::uniform_real_distribution<double>(0.5, 1.0)(random);
            std::string error;
            {
                std::lock_guard lock(shared_->mutex);
                shared_->backingOff = true;
                shared_->nextAttempt =
                    Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
                error = shared_->lastError;
            }
            // Warns at the first failure and then at the 10th, 20th and so on, so a long outage
            // does not flood the log.
            if (failures == 1 || failures % 10 == 0)
                engine::Log::Warning("Event export: batch from " + sources_[i].name + " not delivered (" + error +
                                     "); trying again");
        }
    }
}

}  // namespace plexo::sdk
