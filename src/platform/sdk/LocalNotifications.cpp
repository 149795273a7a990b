/*
 * Passes push tokens and messages to registered callbacks on the main thread, and schedules,
 * cancels and records local notifications through a replaceable backend. The service keeps its own
 * list of records, loaded from a JSON file at construction and written back after changes. It
 * learns that a notification was shown from its clock rather than from the backend, so the public
 * calls that read or change the list bring it up to date first. Permission comes from a scripted
 * answer, the remembered one or the player, and decides whether a sent notification reaches the
 * backend.
 */
#include "platform/sdk/LocalNotifications.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/sdk/AtomicFile.h"
#include "platform/sdk/MainThread.h"

namespace plexo::sdk {

namespace {

using Json = nlohmann::json;

// One answer for the whole process, shared by all service instances; the function-local static is
// built at first use.
std::optional<NotificationPermission>& Scripted() {
    static std::optional<NotificationPermission> answer;
    return answer;
}

constexpr const char* kAllowed = "allowed";
constexpr const char* kDenied = "denied";

std::int64_t ToMillis(SystemTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// Clamped before the conversion, so a damaged file cannot yield a time outside the supported
// range: -5 becomes 0, the epoch.
SystemTime FromMillis(std::int64_t ms) {
    return SystemTime(std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 0, kLatestNotificationMillis)));
}

// Members of the wrong kind read as absent: the file is ours, but a damaged one must not stop the game.
std::string Text(const Json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool Flag(const Json& e, const char* key, bool def) {
    auto it = e.find(key);
    return it != e.end() && it->is_boolean() ? it->get<bool>() : def;
}
// Zero stands for absent. Load relies on this: an entry without an id reads as 0 and is skipped.
std::int64_t Integer(const Json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Compares against ToString, so reading and writing share one spelling. Unknown text gives no
// status, and Load then drops the entry.
std::optional<NotificationStatus> StatusFromString(const std::string& s) {
    for (NotificationStatus st : {NotificationStatus::Scheduled, NotificationStatus::Shown, NotificationStatus::Cancelled})
        if (s == ToString(st)) return st;
    return std::nullopt;
}

}  // namespace

const char* ToString(NotificationPermission p) {
    switch (p) {
        case NotificationPermission::None: return "none";
        case NotificationPermission::Pending: return "pending";
        case NotificationPermission::Allowed: return "allowed";
        case NotificationPermission::Denied: return "denied";
    }
    return "none";
}

const char* ToString(NotificationStatus s) {
    switch (s) {
        case NotificationStatus::Scheduled: return "scheduled";
        case NotificationStatus::Shown: return "shown";
        case NotificationStatus::Cancelled: return "cancelled";
    }
    return "scheduled";
}

// ---------------------------------------------------------------- push

void PushMessagingService::OnTokenReceived(TokenCallback callback) {
    std::lock_guard lock(mutex_);
    tokenCallbacks_.push_back(std::move(callback));
}

void PushMessagingService::OnMessageReceived(MessageCallback callback) {
    std::lock_guard lock(mutex_);
    messageCallbacks_.push_back(std::move(callback));
}

// The token itself is not kept, only the fact that one came, so a callback registered later does
// not hear of an earlier token.
void PushMessagingService::DeliverToken(const std::string& token) {
    std::vector<TokenCallback> callbacks;
    {
        std::lock_guard lock(mutex_);
        hasToken_ = true;
        callbacks = tokenCallbacks_;
    }
    // Works on the copy after the lock is released. Each posted task holds its own callback and
    // token, because it may run after this function has returned; empty callbacks are skipped.
    for (auto& cb : callbacks)
        if (cb) MainThread::Post([cb, token] { cb(token); });
}

void PushMessagingService::DeliverMessage(const std::vector<std::pair<std::string, std::string>>& data) {
    std::vector<MessageCallback> callbacks;
    {
        std::lock_guard lock(mutex_);
        callbacks = messageCallbacks_;
    }
    for (auto& cb : callbacks)
        if (cb) MainThread::Post([cb, data] { cb(data); });
}

bool PushMessagingService::HasToken() const {
    std::lock_guard lock(mutex_);
    return hasToken_;
}

// ---------------------------------------------------------------- service

NotificationService::NotificationService(Options options) : options_(std::move(options)) {
    // A missing backend or clock gets a default, so the rest of the code can use both without
    // checks. An empty data folder leaves the path empty, which turns Load and Save into no-ops.
    // Load needs the path and therefore comes last.
    backend_ = std::move(options_.backend);
    if (!backend_) backend_ = std::make_unique<RecordedNotificationBackend>();
    if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
    if (!options_.dataDir.empty()) path_ = (std::filesystem::path(options_.dataDir) / kFileName).string();
    Load();
}

NotificationService::~NotificationService() = default;

std::string NotificationService::Description() const {
    std::string d = backend_->Description();
    if (!options_.backendNote.empty()) d += " (" + options_.backendNote + ")";
    if (!path_.empty()) d += ", record in " + path_;
    return d;
}

void NotificationService::SetScriptedPermission(std::optional<NotificationPermission> answer) {
    // None is no answer anyone could give, so it clears the script just as an empty optional does.
    if (answer == NotificationPermission::None) answer = std::nullopt;
    Scripted() = answer;
}

std::optional<NotificationPermission> NotificationService::ScriptedPermission() { return Scripted(); }

// A settled scripted answer wins, then the remembered one. With neither, the request stays Pending
// until AnswerPermission, SetAllowedByPlayer or a later scripted answer settles it.
void NotificationService::RequestPermission() {
    if (const auto& s = Scripted(); s && *s != NotificationPermission::Pending) {
        permission_ = *s;
        return;
    }
    const std::string remembered = options_.permissionMemory.load ? options_.permissionMemory.load() : std::string();
    if (remembered == kAllowed)
        permission_ = NotificationPermission::Allowed;
    else if (remembered == kDenied)
        permission_ = NotificationPermission::Denied;
    else
        permission_ = NotificationPermission::Pending;
}

NotificationPermission NotificationService::Permission() {
    // A scripted answer given while a request waits settles it.
    const auto& s = Scripted();
    if (permission_ == NotificationPermission::Pending && s && *s != NotificationPermission::Pending) permission_ = *s;
    return permission_;
}

// While nothing has been requested, this looks at the script and the memory without changing the
// permission. A Pending request counts as not allowed.
bool NotificationService::IsAllowed() {
    const NotificationPermission p = Permission();
    if (p != NotificationPermission::None) return p == NotificationPermission::Allowed;
    if (const auto& s = Scripted(); s && *s != NotificationPermission::Pending) return *s == NotificationPermission::Allowed;
    return options_.permissionMemory.load && options_.permissionMemory.load() == kAllowed;
}

void NotificationService::AnswerPermission(bool allow) {
    // Only a waiting request can be answered, so a late or repeated answer cannot overturn a
    // settled one.
    if (permission_ != NotificationPermission::Pending) return;
    permission_ = allow ? NotificationPermission::Allowed : NotificationPermission::Denied;
    // Only a yes is remembered here; after a no, a new request can become Pending again.
    if (allow && options_.permissionMemory.save) options_.permissionMemory.save(kAllowed);
}

// Unlike an answer to a request, this applies in any state and remembers a no as well, so later
// requests find Denied.
void NotificationService::SetAllowedByPlayer(bool allow) {
    if (options_.permissionMemory.save) options_.permissionMemory.save(allow ? kAllowed : kDenied);
    permission_ = allow ? NotificationPermission::Allowed : NotificationPermission::Denied;
}

bool NotificationService::PermissionAllowsShowing() const { return permission_ == NotificationPermission::Allowed; }

// Registering an id again replaces the channel in place, so ids stay unique. Notifications already
// handed to the backend are not touched.
void NotificationService::RegisterChannel(const NotificationChannel& channel) {
    for (auto& c : channels_) {
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    }
    channels_.push_back(channel);
}

std::optional<NotificationChannel> NotificationService::Channel(const std::string& id) const {
    for (const auto& c : channels_)
        if (c.id == id) return c;
    return std::nullopt;
}

int NotificationService::Send(const LocalNotification& notification, const std::string& channelId) {
    Refresh();
    NotificationRecord r;
    r.id = nextId_;
    // Ids stay within 1 to INT32_MAX: after 2147483647 the next is 1, which avoids signed overflow
    // and keeps to the range Load accepts.
    nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
    r.channelId = channelId;
    r.notification = notification;
    const auto channel = Channel(channelId);
    // Without a registered channel or permission the backend is not called, but the notification
    // is still recorded and gets an id. The channel test also guards the dereference in the next
    // statement.
    r.delivered = channel.has_value() && PermissionAllowsShowing();
    if (r.delivered && !backend_->Schedule(r, *channel)) r.delivered = false;
    records_.push_back(std::move(r));
    Prune();
    Save();
    // The local record was moved from, so the id is read from the list. Prune removes from the
    // front, which leaves the newest entry last.
    return records_.back().id;
}

NotificationRecord* NotificationService::Find(int id) {
    for (auto& r : records_)
        if (r.id == id) return &r;
    return nullptr;
}

// An unknown or already cancelled id is ignored. A shown notification can be cancelled too, and
// the backend is asked only about those it accepted.
void NotificationService::Cancel(int id) {
    Refresh();
    NotificationRecord* r = Find(id);
    if (!r || r->status == NotificationStatus::Cancelled) return;
    if (r->delivered) backend_->Remove(id);
    r->status = NotificationStatus::Cancelled;
    Save();
}

void NotificationService::CancelAllScheduled() {
    // Refreshing first turns notifications whose time has come into Shown, so they are not marked
    // Cancelled here but left to CancelAllShown.
    Refresh();
    backend_->RemoveAllScheduled();
    for (auto& r : records_)
        if (r.status == NotificationStatus::Scheduled) r.status = NotificationStatus::Cancelled;
    Save();
}

void NotificationService::CancelAllShown() {
    Refresh();
    backend_->RemoveAllShown();
    for (auto& r : records_)
        if (r.status == NotificationStatus::Shown) r.status = NotificationStatus::Cancelled;
    Save();
}

std::vector<NotificationRecord> NotificationService::Records() {
    Refresh();
    return records_;
}

// A fire time equal to now counts as due. The file is written only when a status changed, so
// frequent reads cost no disk writes.
void NotificationService::Refresh() {
    const SystemTime now = options_.clock();
    bool changed = false;
    for (auto& r : records_) {
        if (r.status == NotificationStatus::Scheduled && r.notification.fireTime <= now) {
            // One that reached no channel waits for nothing: it simply never shows.
            r.status = r.delivered ? NotificationStatus::Shown : NotificationStatus::Cancelled;
            changed = true;
        }
    }
    if (changed) Save();
}

// Scheduled records never count towards the limit and are never dropped.
void NotificationService::Prune() {
    std::size_t finished = 0;
    for (const auto& r : records_)
        if (r.status != NotificationStatus::Scheduled) ++finished;
    if (finished <= kHistoryLimit) return;
    std::size_t drop = finished - kHistoryLimit;
    // Goes from the front, where the oldest entries are: with finished records three over the
    // limit, drop starts at 3 and the first three finished ones go, while scheduled ones between
    // them stay.
    std::erase_if(records_, [&](const NotificationRecord& r) {
        if (drop == 0 || r.status == NotificationStatus::Scheduled) return false;
        --drop;
        return true;
    });
}

void NotificationService::Load() {
    if (path_.empty()) return;
    auto text = ReadWholeFile(path_);
    if (!text) return;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // ends the load at the next check.
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) return;  // unreadable: start a fresh record
    if (auto it = doc.find("nextId"); it != doc.end() && it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        // A missing or out-of-range value leaves the counter at its initial value.
        if (v >= 1 && v <= INT32_MAX) nextId_ = static_cast<int>(v);
    }
    auto list = doc.find("notifications");
    if (list == doc.end() || !list->is_array()) return;
    for (const Json& e : *list) {
        if (!e.is_object()) continue;
        NotificationRecord r;
        const auto id = Integer(e, "id");
        const auto status = StatusFromString(Text(e, "status"));
        // A bad entry is skipped on its own, so the others still load. The id is checked as 64
        // bits before it is narrowed to int.
        if (id < 1 || id > INT32_MAX || !status) continue;
        r.id = static_cast<int>(id);
        r.status = *status;
        r.channelId = Text(e, "channel");
        // An entry without this member counts as delivered, so Cancel will still ask the backend
        // to remove it.
        r.delivered = Flag(e, "delivered", true);
        r.notification.title = Text(e, "title");
        r.notification.text = Text(e, "text");
        r.notification.intentData = Text(e, "intentData");
        r.notification.showInForeground = Flag(e, "foreground", false);
        r.notification.bigTextStyle = Flag(e, "bigText", false);
        r.notification.fireTime = FromMillis(Integer(e, "fireTime"));
        records_.push_back(std::move(r));
    }
}

void NotificationService::Save() {
    if (path_.empty()) return;
    Json list = Json::array();
    for (const auto& r : records_) {
        // These keys are the ones Load looks up, so a renamed key has to change in both. Times are
        // stored as whole milliseconds, and anything finer is cut off.
        list.push_back({{"id", r.id},
                        {"status", ToString(r.status)},
                        {"channel", r.channelId},
                        {"delivered", r.delivered},
                        {"title", r.notification.title},
                        {"text", r.notification.text},
                        {"intentData", r.notification.intentData},
                        {"foreground", r.notification.showInForeground},
                        {"bigText", r.notification.bigTextStyle},
                        {"fireTime", ToMillis(r.notification.fireTime)}});
    }
    Json doc = {{"nextId", nextId_}, {"notifications", std::move(list)}};
    // Texts come from the remote configuration: never let a stray byte stop the write.
    WriteFileAtomically(path_, doc.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace plexo::sdk
