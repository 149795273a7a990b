/*
 * Schedules the game's local notifications through the notification service and listens for push
 * messages. InitNotification clears what is waiting or shown, then a routine polls for the
 * permission; once granted, it registers the channel, schedules the reminders and raises
 * OnInitCompleted. The lives-refilled notification takes a separate path and is tracked by an id
 * kept in DataManager::data. Both read their settings through ReadConfig, with a default-made
 * configuration when it is unset, and both end in SendAndroidLocalNotification. A refusal is
 * remembered so that SetAllowedByPlayer can run the set-up again.
 */
#include "notifications/VeyNotification.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/engine/Clock.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/sdk/Sdk.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "services/LogManager.h"

namespace plexo {

namespace {

// Without this reset, the old ReadConfig and the OnInitCompleted listeners would survive into a
// restarted game.
const engine::ResetRegistry::Registration g_reset("notifications", [] { VeyNotification::ResetStatics(); });

// The moment a local fire time stands for, as the notification service takes it.
sdk::SystemTime ToSystemTime(engine::DateTime local) {
    const double ms = local.ToUniversalTime().ToUnixSeconds() * 1000.0;
    // Clamped while still a double, because converting one outside the int64 range is undefined. A
    // moment before 1970 becomes 0.
    const double clamped = std::clamp(ms, 0.0, static_cast<double>(sdk::kLatestNotificationMillis));
    return sdk::SystemTime(std::chrono::milliseconds(static_cast<std::int64_t>(clamped)));
}

// now + seconds, kept inside the range a moment can have (a configured delay
// of centuries ends on the last representable day rather than wrapping).
engine::DateTime Later(engine::DateTime now, std::int64_t seconds) {
    // Both limits are whole seconds rounded toward zero, so adding either one to now cannot leave
    // the DateTime range.
    const std::int64_t maxSeconds = (engine::DateTime::kMaxTicks - now.Ticks()) / engine::DateTime::kTicksPerSecond;
    const std::int64_t minSeconds = -now.Ticks() / engine::DateTime::kTicksPerSecond;
    return now.AddSeconds(static_cast<double>(std::clamp(seconds, minSeconds, maxSeconds)));
}

}  // namespace

void VeyNotification::ResetStatics() {
    DeviceTokenID.clear();
    OnInitCompleted.Clear();
    ReadConfig = nullptr;
}

sdk::NotificationChannel VeyNotification::Channel() const {
    sdk::NotificationChannel c;
    // Each send reads AndroidChanelID again, so the id must not change once the channel is
    // registered.
    c.id = AndroidChanelID;
    c.name = AndroidChanelName;
    c.description = AndroidChanelName + " chanel";
    c.group = "";
    c.importance = sdk::NotificationImportance::High;
    c.canBypassDnd = false;
    c.canShowBadge = true;
    c.enableLights = true;
    c.enableVibration = true;
    c.vibrationPattern = {};
    c.lockScreenVisibility = sdk::LockScreenVisibility::Public;
    return c;
}

void VeyNotification::Init(bool test) {
    isTest = test;
    LogManager::LogAlways("Notifications: " + sdk::Sdk::Notifications().Description());
    if (!EnableVEY()) return;
    // The callbacks hold only a weak reference. OnDestroy drops the shared one, after which lock()
    // fails and `this` is not touched.
    std::weak_ptr<int> alive = alive_;
    sdk::Sdk::Push().OnTokenReceived([this, alive](const std::string& token) {
        if (alive.lock()) OnTokenReceived(token);
    });
    sdk::Sdk::Push().OnMessageReceived([alive](const std::vector<std::pair<std::string, std::string>>& data) {
        if (!alive.lock()) return;
        for (const auto& [key, value] : data)
            LogManager::LogAlways("Data của notification nhận được là " + key + " : " + value);
    });
}

void VeyNotification::OnDestroy() { alive_.reset(); }

void VeyNotification::OnTokenReceived(const std::string& token) {
    DeviceTokenID = token;
    // The token identifies this device to the messaging server: never in a log.
    LogManager::LogAlways("Received Registration Token: ");
}

void VeyNotification::InitNotification() {
    if (!EnableVEY()) return;
    auto& service = sdk::Sdk::Notifications();
    service.CancelAllScheduled();
    service.CancelAllShown();
    refused_ = false;
    // Stops a routine that is still polling; otherwise two could see the same grant and schedule
    // the reminders twice.
    if (permissionRunning_) StopRoutine(permission_);
    // The routine may end before StartRoutine returns (an answer already known).
    permissionRunning_ = true;
    permission_ = StartRoutine(PermissionRoutine());
}

engine::Routine VeyNotification::PermissionRoutine() {
    auto& service = sdk::Sdk::Notifications();
    service.RequestPermission();
    while (service.Permission() == sdk::NotificationPermission::Pending) co_await engine::Wait(kPermissionPollSeconds);
    // Cleared before either outcome, so that a refusal leaves SetAllowedByPlayer free to start the
    // set-up again.
    permissionRunning_ = false;
    if (service.Permission() != sdk::NotificationPermission::Allowed) {
        refused_ = true;
        co_return;
    }
    // The channel comes before the reminders because they are sent to its id. OnInitCompleted
    // follows both, and is not raised after a refusal.
    service.RegisterChannel(Channel());
    LogManager::Log("Allow notification" + std::string(55, 'n'));
    ScheduleAndoidNotification();
    OnInitCompleted.Invoke();
}

void VeyNotification::ScheduleAndoidNotification() {
    const Notification_Config c = ReadConfig ? ReadConfig() : Notification_Config{};
    if (c.number_of_times <= 0) return;
    if (c.messages.empty()) {
        LogManager::LogError("Notifications: notification_config asks for " + std::to_string(c.number_of_times) +
                             " reminders but has no messages; none scheduled");
        return;
    }
    int32_t count = c.number_of_times;
    if (count > kMaxReminders) {
        LogManager::LogError("Notifications: notification_config asks for " + std::to_string(count) +
                             " reminders; scheduling " + std::to_string(kMaxReminders));
        count = kMaxReminders;
    }
    const auto n = static_cast<int64_t>(c.messages.size());
    for (int32_t i = 0; i < count; ++i) {
        // A reference into the stored data: advancing it makes the next reminder, and the next
        // start, carry on with the following message instead of repeating the first.
        int32_t& index = DataManager::data.messageNoti;
        // A stored index below zero still picks a message of the list.
        const std::string& message = c.messages[static_cast<std::size_t>(((int64_t{index} % n) + n) % n)];
        // Restarts at 0 instead of overflowing a signed integer. With 3 messages, index 4 picks
        // message 1, and -1 picks message 2: -1 % 3 is -1, plus 3 is 2.
        index = index == std::numeric_limits<int32_t>::max() ? 0 : index + 1;
        const engine::DateTime fire = Later(engine::Clock::Now(), c.period);
        SendAndroidLocalNotification(kReminderTitle, message, "", fire, true);
    }
}

engine::DateTime VeyNotification::RefillFireTime(engine::DateTime now, const Heart_Notification& config,
                                                 int32_t lifeTime, int32_t remainsTime) {
    // A heart value outside 1 to 5 is pulled to the nearer end. The first heart costs only
    // remainsTime, and each further one adds a full lifeTime: with time 10, lifeTime 1800, heart 3
    // and remainsTime 600 the delay is 10 + 3600 + 600 = 4210 seconds. The 64-bit arithmetic keeps
    // the product from overflowing.
    const int64_t h = std::clamp<int64_t>(config.heart, 1, 5);
    const int64_t seconds = int64_t{config.time} + int64_t{lifeTime} * (h - 1) + int64_t{remainsTime};
    return Later(now, seconds);
}

void VeyNotification::ScheduleLivesRefilled() {
    const Notification_Config c = ReadConfig ? ReadConfig() : Notification_Config{};
    const Heart_Notification& heart = c.heart_notification;
    // With a life left there is nothing to wait for, so nothing is scheduled and the stored id
    // stays as it was.
    if (!heart.on || LifeSystem::totalLives() > 0) return;
    const engine::DateTime fire = RefillFireTime(engine::Clock::Now(), heart, DataManager::data.lifeTime,
                                                 DataManager::data.remainsTime);
    ScheduleRefillNotification(heart.title, heart.desc, "", fire, true);
}

void VeyNotification::ScheduleRefillNotification(const std::string& title, const std::string& message,
                                                 const std::string& extraData, engine::DateTime fireTime,
                                                 bool foreground) {
    // Each call overwrites the stored id, and CancelRefillNoti can reach only the latest one.
    // Cancel an earlier refill notification before scheduling another.
    DataManager::data.notiRefillId = SendAndroidLocalNotification(title, message, extraData, fireTime, foreground);
}

void VeyNotification::CancelRefillNoti() { sdk::Sdk::Notifications().Cancel(DataManager::data.notiRefillId); }

int VeyNotification::SendAndroidLocalNotification(const std::string& title, const std::string& mes,
                                                  const std::string& extraData, engine::DateTime time,
                                                  bool foreground) {
    sdk::LocalNotification n;
    n.title = title;
    n.text = mes;
    n.intentData = extraData;
    n.bigTextStyle = true;
    n.color = {1.0f, 0.0f, 0.0f, 1.0f};
    n.showInForeground = foreground;
    n.fireTime = ToSystemTime(time);
    return sdk::Sdk::Notifications().Send(n, AndroidChanelID);
}

void VeyNotification::SetAllowedByPlayer(bool allow) {
    auto& service = sdk::Sdk::Notifications();
    // The service learns the choice first, so a set-up started below already asks for the
    // permission with the new setting in place.
    service.SetAllowedByPlayer(allow);
    if (!allow) {
        // Switched off: nothing of ours stays waiting or on screen.
        service.CancelAllScheduled();
        service.CancelAllShown();
        return;
    }
    const bool configOn = ReadConfig && ReadConfig().on;
    // Runs only after a refusal and with no routine still polling; a set-up that was already
    // granted is not repeated. InitNotification clears refused_, so switching on twice does not
    // start it twice.
    if (refused_ && configOn && !permissionRunning_) InitNotification();
}

}  // namespace plexo
