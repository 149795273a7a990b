#pragma once
// The device services the screens use: opening an address in the system's
// handler (browser, store) and a short vibration pulse. Both can be replaced
// (a test, plexo-sim, a front end with its own handler); the default opener
// runs `xdg-open` directly, never through a shell.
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

    // Replaces the system's handler (unset: xdg-open, when PLEXO_OPEN_URLS=1).
    static inline std::function<void(const std::string&)> openHandler;

    // Vibrates for `ms` milliseconds on devices that can.
    static void Vibrate(int ms);
    static inline std::function<void(int ms)> vibrateHandler;
    static int Vibrations() { return vibrations_; }

    static void Reset();

private:
    static inline std::vector<std::string> opened_;
    static inline int vibrations_ = 0;
};

}  // namespace plexo::ui
