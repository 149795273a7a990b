#pragma once
// The SDL2 window and its OpenGL context, and the translation of SDL's events
// into the few the game cares about. Init / PollEvents (new frame) / Swap /
// Shutdown; a headless build simply has no window.
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

namespace plexo::app {

struct WindowSettings {
    std::string title = "Plexo Vora";
    int width = 540, height = 960;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // for measurements that need no visible window
    int samples = 4;      // multisampling; 0 turns it off
};

enum class AppEventType {
    PointerDown,   // mouse button 0 or the first touch; x, y in drawable pixels, top-left origin
    PointerMove,
    PointerUp,
    Text,          // UTF-8 text typed into the focused field
    Backspace,
    Submit,        // Enter
    Back,          // Escape: a phone's back button
    FocusLost,
    FocusGained,
    Paused,        // minimised or hidden
    Resumed,       // restored or shown again
    Resized,
    Quit,
};

struct AppEvent {
    AppEventType type;
    float x = 0, y = 0;
    std::string text;
    AppEvent(AppEventType t, float x_ = 0, float y_ = 0, std::string text_ = {})
        : type(t), x(x_), y(y_), text(std::move(text_)) {}
};

// SDL's events into ours: mouse button 0 and the first finger drive the one
// pointer (mouse events SDL makes up from touches are dropped), Escape and the
// phone's back key are Back, minimise/hide pause and restore/show resume.
// Coordinates become drawable pixels, top-left origin. Kept apart from the
// window so it is tested without a display.
class EventTranslator {
public:
    // windowW/H: the window in screen points; drawableW/H: its drawable in pixels.
    void Translate(const SDL_Event& e, int windowW, int windowH, int drawableW, int drawableH, std::vector<AppEvent>& out);

private:
    bool pointerDown_ = false;
    long long touchFinger_ = -1;
    bool minimised_ = false;
};

class SdlWindow {
public:
    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    bool Init(const WindowSettings& settings, std::string* error);
    // A new window and context with other settings (multisampling is fixed at
    // creation), keeping SDL's video running: starting it again can lose the
    // display connection on a busy machine.
    bool Reopen(const WindowSettings& settings, std::string* error);
    // Appends the events since the last call.
    void PollEvents(std::vector<AppEvent>& out);
    void Swap();
    void DrawableSize(int* w, int* h) const;
    bool VsyncActive() const { return vsync_; }
    void StartTextInput(bool on);
    void Shutdown();

private:
    bool OpenGlWindow(const WindowSettings& settings, std::string* error);
    void CloseGlWindow();

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;
    EventTranslator translator_;
};

}  // namespace plexo::app
