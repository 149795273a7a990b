#include "platform/ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace plexo::ui {

bool Application::IsAllowedUrl(std::string_view url) {
    if (url.empty() || url.front() == '-' || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (url.substr(0, scheme.size()) == scheme && url.size() > scheme.size()) return true;
    return false;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsAllowedUrl(url)) return false;
    std::string u(url);
    opened_.push_back(u);
    if (openHandler) {
        openHandler(u);
        return true;
    }
    // Headless runs and tests never start a browser unless asked to.
    const char* on = std::getenv("PLEXO_OPEN_URLS");
    if (!on || std::string_view(on) != "1") return true;
    char arg0[] = "xdg-open";
    char* argv[] = {arg0, u.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);  // xdg-open hands the address over and returns
    }
    return true;
}

void Application::Vibrate(int ms) {
    ++vibrations_;
    if (vibrateHandler) vibrateHandler(ms);
}

void Application::Reset() {
    opened_.clear();
    vibrations_ = 0;
    openHandler = nullptr;
    vibrateHandler = nullptr;
}

}  // namespace plexo::ui
