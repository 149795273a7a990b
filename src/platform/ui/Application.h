#pragma once
// The device services the screens use: opening an address in the system's
// handler (browser, store) and a short vibration pulse. Both can be replaced
// (a test, plexo-sim, a front end with its own handler); the system opener
// runs `xdg-open` directly, never through a shell, on a worker thread that
// also waits for it, so a slow browser start never holds up a frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::ui {

class Application {
public:
    // Opens the address when it is one we hand out: scheme https, http or
    // market, no blanks or control characters, not starting with '-'. Returns
    // false (and opens nothing) otherwise. Every accepted address is kept in
    // Opened().
    static bool OpenURL(std::string_view url);
    static bool IsAllowedUrl(std::string_view url);
    static const std::vector<std::string>& Opened() { return opened_; }

    // Replaces the system's handler (unset: the system opener below, when on).
    static inline std::function<void(const std::string&)> openHandler;

    // Whether accepted addresses reach the system opener (xdg-open). The
    // desktop build turns it on; headless runs (plexo-sim, tests) leave it off
    // and only record. PLEXO_OPEN_URLS=0 turns it off and PLEXO_OPEN_URLS=1 on,
    // whatever the build says (CI, a test with a fake xdg-open).
    static void UseSystemOpener(bool on);
    static bool SystemOpenerOn();
    // System openers started and not yet finished (their worker still waits).
    static int OpenersRunning();

    // Vibrates for `ms` milliseconds on devices that can.
    static void Vibrate(int ms);
    static inline std::function<void(int ms)> vibrateHandler;
    static int Vibrations() { return vibrations_; }

    // Forgets the addresses and pulses of this run and the replaced handlers;
    // the build's choice of opener stays.
    static void Reset();

private:
    static inline std::vector<std::string> opened_;
    static inline int vibrations_ = 0;
};

}  // namespace plexo::ui
