#pragma once
// The local-notification unit: come-back reminders renewed at every game
// start, the lives-refilled notification scheduled while the app is in the
// background, and the push-messaging listener (token and data only logged).
// Timing and texts come from the general configuration's notification_config.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/DateTime.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "services/BaseVEYUnit.h"
#include "services/General_Config.h"

namespace plexo {

namespace sdk {
struct NotificationChannel;
}

class VeyNotification : public BaseVEYUnit {
public:
    // Scene values: the app's product name and package identifier.
    std::string AndroidChanelName = "Plexo Vora";
    std::string AndroidChanelID = "com.vey.plexovora";

    static inline std::string DeviceTokenID;
    static inline engine::Event<> OnInitCompleted;

    // The notification_config of the general record in use (the game
    // manager's copy; wired by the scene).
    static inline std::function<Notification_Config()> ReadConfig;

    static constexpr const char* kReminderTitle = "Plexo Vora";
    // Reminders one start may schedule: more would only flood the tray (and
    // keep the game busy at start), whatever the configuration says.
    static constexpr int32_t kMaxReminders = 64;
    static constexpr float kPermissionPollSeconds = 0.5f;

    void Init(bool isTest) override;
    void OnDestroy() override;

    // The set-up at game start: cancels everything, then asks for permission;
    // once allowed, registers the channel and schedules the reminders.
    void InitNotification();
    // The reminders of one start (number_of_times notifications at now + period).
    void ScheduleAndoidNotification();
    // The game manager's call when the app goes to the background: the
    // refill notification, when switched on and no lives are left.
    void ScheduleLivesRefilled();
    void ScheduleRefillNotification(const std::string& title, const std::string& message, const std::string& extraData,
                                    engine::DateTime fireTime, bool foreground);
    void CancelRefillNoti();
    // Returns the id the notification service gave it.
    int SendAndroidLocalNotification(const std::string& title, const std::string& mes, const std::string& extraData,
                                     engine::DateTime time, bool foreground);

    // The switch in the settings: remembered by the notification service; on
    // again after a refusal in this run, the set-up runs now.
    void SetAllowedByPlayer(bool allow);

    // The channel this unit registers.
    sdk::NotificationChannel Channel() const;
    // Fire time of the refill notification: now + time + lifeTime x (h - 1) + remainsTime.
    static engine::DateTime RefillFireTime(engine::DateTime now, const Heart_Notification& config, int32_t lifeTime,
                                           int32_t remainsTime);
    bool PermissionRoutineRunning() const { return permissionRunning_; }

    static void ResetStatics();

private:
    engine::Routine PermissionRoutine();
    void OnTokenReceived(const std::string& token);

    engine::RoutineHandle permission_;
    bool permissionRunning_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // push callbacks outliving this unit stay silent
    bool refused_ = false;  // the permission was refused in this run
};

}  // namespace plexo
