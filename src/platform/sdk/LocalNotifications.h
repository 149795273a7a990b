#pragma once
// The local-notification service: the permission to notify, the channels, and
// notifications scheduled for a moment (shown at once when that moment has
// passed). Every notification gets an id that stays valid across runs; it can
// be cancelled by that id whether still waiting or already shown.
//
// What the service has been asked is kept in "notifications.json" in the data
// directory (written whole and renamed into place, so a crash never leaves half
// a file). Delivery goes through a backend: on a desktop with a user service
// manager and a notification service, user timers that show the notification
// even when the game is closed (NotificationDesktop.h); elsewhere the recorded
// backend, which only marks a notification shown once the clock has passed its
// time, so tests see exactly what would fire.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plexo::sdk {

using SystemTime = std::chrono::system_clock::time_point;
// The latest moment, in milliseconds since 1970, that every clock type here can
// hold (the system clock counts nanoseconds in 64 bits: up to year 2262).
inline constexpr std::int64_t kLatestNotificationMillis = 9'000'000'000'000;  // year 2255

enum class NotificationPermission { None, Pending, Allowed, Denied };
const char* ToString(NotificationPermission p);

enum class NotificationImportance { None, Min, Low, Default, High, Max };
enum class LockScreenVisibility { Secret, Private, Public };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    std::string group;  // empty: none
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;  // empty: the system's own
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;
};

struct NotificationColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string intentData;
    bool bigTextStyle = false;
    NotificationColor color;
    std::string smallIcon;  // empty: the app's default
    std::string largeIcon;
    bool showInForeground = false;
    SystemTime fireTime;
};

enum class NotificationStatus { Scheduled, Shown, Cancelled };
const char* ToString(NotificationStatus s);

struct NotificationRecord {
    int id = 0;
    std::string channelId;
    LocalNotification notification;
    NotificationStatus status = NotificationStatus::Scheduled;
    // False when it was sent to a channel that was never registered (no
    // permission): it keeps its id but is never shown.
    bool delivered = true;
};

// Where notifications really go. Calls come from the game's main thread.
class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual std::string Description() const = 0;
    // Arranges for the notification to be shown at its fire time (at once when
    // that has passed). False when it could not be arranged.
    virtual bool Schedule(const NotificationRecord& record, const NotificationChannel& channel) = 0;
    // Stops a waiting one and removes a shown one.
    virtual void Remove(int id) = 0;
    // Every waiting one / every shown one of ours, found by the backend itself
    // (not only those this service remembers).
    virtual void RemoveAllScheduled() = 0;
    virtual void RemoveAllShown() = 0;
};

// Keeps nothing outside the service's own record.
class RecordedNotificationBackend : public NotificationBackend {
public:
    std::string Description() const override { return "recorded"; }
    bool Schedule(const NotificationRecord&, const NotificationChannel&) override { return true; }
    void Remove(int) override {}
    void RemoveAllScheduled() override {}
    void RemoveAllShown() override {}
};

// The push-messaging stand-in: a registration token and data messages,
// delivered on the main thread to every subscriber.
class PushMessagingService {
public:
    using TokenCallback = std::function<void(const std::string& token)>;
    using MessageCallback = std::function<void(const std::vector<std::pair<std::string, std::string>>& data)>;

    void OnTokenReceived(TokenCallback callback);
    void OnMessageReceived(MessageCallback callback);
    // What the messaging server would send (tests, plexo-sim, the window's script mode).
    void DeliverToken(const std::string& token);
    void DeliverMessage(const std::vector<std::pair<std::string, std::string>>& data);
    bool HasToken() const;

private:
    mutable std::mutex mutex_;
    std::vector<TokenCallback> tokenCallbacks_;
    std::vector<MessageCallback> messageCallbacks_;
    bool hasToken_ = false;
};

class NotificationService {
public:
    using Clock = std::function<SystemTime()>;
    // Where the player's lasting answer is kept ("allowed" or "denied"); unset: memory only.
    struct PermissionMemory {
        std::function<std::string()> load;
        std::function<void(const std::string&)> save;
    };
    struct Options {
        std::string dataDir;  // empty: the record is kept in memory only
        Clock clock;          // default: the system clock
        PermissionMemory permissionMemory;
        std::unique_ptr<NotificationBackend> backend;  // default: recorded
        std::string backendNote;                        // why this backend (for the description)
    };

    explicit NotificationService(Options options);
    ~NotificationService();

    // One line naming the backend in use and why it was chosen.
    std::string Description() const;
    const NotificationBackend& Backend() const { return *backend_; }

    // ---- permission
    // Starts a request. A lasting answer (or a scripted one) settles it at once;
    // otherwise it stays Pending and the player is asked (QuestionOpen).
    void RequestPermission();
    // The last request's status (None before the first).
    NotificationPermission Permission();
    // A request waits for the player's answer.
    bool QuestionOpen() { return Permission() == NotificationPermission::Pending; }
    // Allowed now: the last request was allowed, or none was made yet and the
    // player's lasting answer (or a scripted one) allows.
    bool IsAllowed();
    // The player's answer to the question: allow is remembered; "not now" is a
    // refusal for this run only, so the question comes again next time.
    void AnswerPermission(bool allow);
    // The switch in the game's settings: remembered either way and in force at once.
    void SetAllowedByPlayer(bool allow);
    // A process-wide answer for headless runs (plexo-sim), as the system
    // would give it: Allowed / Denied settle every request so, the waiting one
    // included; Pending (or nullopt) leaves it to the player, as in the window:
    // the lasting answer when there is one, else the question. Survives
    // Sdk::Configure.
    static void SetScriptedPermission(std::optional<NotificationPermission> answer);
    static std::optional<NotificationPermission> ScriptedPermission();

    // ---- channels
    void RegisterChannel(const NotificationChannel& channel);
    std::optional<NotificationChannel> Channel(const std::string& id) const;

    // ---- notifications
    // Sends one notification on a channel and returns its id. Sent to a channel
    // that was never registered (or without permission), it keeps its id and
    // is never shown.
    int Send(const LocalNotification& notification, const std::string& channelId);
    // Cancels it whether still waiting or already shown; an unknown id is ignored.
    void Cancel(int id);
    void CancelAllScheduled();
    void CancelAllShown();
    // Every notification sent (oldest first), with waiting ones whose time has
    // passed marked shown. Finished ones of earlier runs are kept up to a limit.
    std::vector<NotificationRecord> Records();

    static constexpr const char* kFileName = "notifications.json";
    static constexpr std::size_t kHistoryLimit = 200;

private:
    void Refresh();
    void Load();
    void Save();
    void Prune();
    bool PermissionAllowsShowing() const;
    NotificationRecord* Find(int id);

    Options options_;
    std::unique_ptr<NotificationBackend> backend_;
    std::string path_;
    std::vector<NotificationRecord> records_;
    std::vector<NotificationChannel> channels_;
    int nextId_ = 1;
    NotificationPermission permission_ = NotificationPermission::None;
};

}  // namespace plexo::sdk
