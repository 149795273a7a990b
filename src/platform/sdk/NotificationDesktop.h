#pragma once
// Notifications on a Linux desktop, delivered even when the game is closed, as
// on a phone. Each one is a transient user timer of the user's service manager
//
//     systemd-run --user --unit=plexo-vora-<tag>-<id> --on-calendar=<UTC time> ... -- plexo-notify show <payload>
//
// which starts our small helper (tools/notify) at its time; the helper shows the
// payload (title, text, urgency from the channel's importance, icon, app name)
// through the desktop notification service and writes the id the server gave
// it next to the payload. The texts travel in the payload file, never on a
// command line the service manager could expand. <tag> is a hash of the data
// directory, so two players' folders never touch each other's notifications.
//
// Cancelling stops the timer; removing a shown one closes it by its recorded
// id; "remove all" finds ours by their unit names.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/ProgramRunner.h"

namespace plexo::sdk {

class DesktopNotificationBackend : public NotificationBackend {
public:
    struct Options {
        std::string dataDir;     // required: payloads and server ids live in <dataDir>/notifications
        std::string helperPath;  // the plexo-notify program
        std::string appName = "Plexo Vora";
        std::string icon = "plexo-vora";  // an icon name or an absolute file path
        std::function<SystemTime()> clock;  // default: the system clock
        ProgramRunner runner;                 // default: RunProgram
    };
    explicit DesktopNotificationBackend(Options options);

    std::string Description() const override;
    bool Schedule(const NotificationRecord& record, const NotificationChannel& channel) override;
    void Remove(int id) override;
    void RemoveAllScheduled() override;
    void RemoveAllShown() override;

    // "plexo-vora-<8 hex digits>-" for this data directory.
    const std::string& UnitPrefix() const { return prefix_; }
    std::string UnitName(int id) const;
    // A unit name of ours as the service manager lists it (with .timer or .service).
    bool IsOurUnit(const std::string& name) const;
    std::string PayloadPath(int id) const;
    std::string ShownPath(int id) const;

    // "critical", "normal" or "low".
    static const char* Urgency(NotificationImportance importance);
    // The calendar time systemd reads: "2026-01-31 08:00:00 UTC".
    static std::string CalendarTime(SystemTime t);

    // Why this machine cannot use the desktop backend (empty: it can). Looks
    // for a running user service manager, systemd-run and systemctl, the
    // helper, and a notification service answering the helper's probe.
    static std::string Unavailable(const std::string& dataDir, const std::string& helperPath);
    // The helper: $PLEXO_NOTIFY_HELPER, then beside the running program, then
    // the build tree, then PATH. Empty when none is found.
    static std::string FindHelper();

private:
    ProgramResult Run(const std::vector<std::string>& argv) const;
    void CloseShown(const std::string& shownFile);
    std::vector<std::string> ListOurUnits() const;

    Options options_;
    std::string dir_;
    std::string prefix_;
};

// Rejects paths the service manager would read differently from us ($ and %
// are expanded in unit command lines) or that could pass for an option.
bool IsPlainPath(const std::string& path);

}  // namespace plexo::sdk
