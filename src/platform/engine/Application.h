#pragma once
// The application's lifecycle as the game sees it: pause and focus changes
// are broadcast to every behaviour (OnApplicationPause / OnApplicationFocus).
#include <string>

namespace plexo::engine {

class Application {
public:
    // Sent by the front end or plexo-sim. Repeated values are still broadcast.
    static void SetPaused(bool paused);
    static void SetFocus(bool focused);
    static bool isPaused();
    static bool isFocused();

    // Where the player's data lives (stored settings, caches). Set at start.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // "android" for the phone build; "desktop" here. Game code may branch on it.
    static const std::string& platform();

    static void Quit();
    static bool quitRequested();
};

}  // namespace plexo::engine
