/*
 * Builds SDL events by hand and pushes them onto SDL's queue, where the next poll picks them up
 * like real input. Positions come in as drawable pixels counted from the bottom; mouse events
 * carry them as window points and finger events as fractions of the drawable, both counted from
 * the top. Events other than quit name the window whose GL context is current on the calling
 * thread.
 */
#include "app/window/EventInjector.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace plexo::app {
namespace {

constexpr SDL_TouchID kTouchDevice = 1;

// Gives 0, SDL's id for no window, when no GL context is current.
Uint32 WindowId() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

// Drawable pixels (bottom-left origin) to window points (top-left origin), as
// the mouse reports them.
void ToWindowPoints(float x, float y, int dw, int dh, int* wx, int* wy) {
    // Without a current window the drawable size stands in, so x keeps its scale and only y is
    // flipped. With a 1080x1920 drawable on a 540x960 window, (270, 1440) becomes (135, 240).
    int ww = dw, wh = dh;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(w, &ww, &wh);
    *wx = int(x * float(ww) / float(std::max(dw, 1)));
    *wy = int((float(dh) - y) * float(wh) / float(std::max(dh, 1)));
}

void PushMouse(InjectPhase phase, int wx, int wy, Uint32 which) {
    SDL_Event e{};
    if (phase == InjectPhase::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.which = which;
        e.motion.state = 0;
        e.motion.x = wx;
        e.motion.y = wy;
    } else {
        e.type = phase == InjectPhase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == InjectPhase::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = wx;
        e.button.y = wy;
    }
    SDL_PushEvent(&e);
}

}  // namespace

bool InjectKey(const std::string& name) {
    SDL_Keycode k;
    if (name == "escape") k = SDLK_ESCAPE;
    else if (name == "back") k = SDLK_AC_BACK;
    else if (name == "backspace") k = SDLK_BACKSPACE;
    else if (name == "return" || name == "enter") k = SDLK_RETURN;
    else return false;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    SDL_PushEvent(&e);
    // The release reuses the press event, so it has the same key and window.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    return true;
}

void InjectText(const std::string& text) {
    // SDL carries at most 31 bytes per event; cut between UTF-8 characters.
    size_t at = 0;
    while (at < text.size()) {
        // Forty bytes of two-byte characters: n starts at 31, byte 31 is a continuation byte, so n
        // drops to 30 and the last 10 bytes go in a second event.
        size_t n = std::min(text.size() - at, size_t(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1));
        while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
        // Reached when continuation bytes run all the way back to the start of the piece; without
        // the break the loop would never advance.
        if (n == 0) break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        std::memcpy(e.text.text, text.data() + at, n);
        e.text.text[n] = '\0';
        SDL_PushEvent(&e);
        at += n;
    }
}

void InjectTouch(InjectPhase phase, float x, float y, long long finger, int dw, int dh) {
    SDL_Event e{};
    e.type = phase == InjectPhase::Down ? SDL_FINGERDOWN : phase == InjectPhase::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = kTouchDevice;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x / float(std::max(dw, 1));
    // With dh 1920, y 1440 gives 0.25, a quarter of the way down from the top.
    e.tfinger.y = 1.0f - y / float(std::max(dh, 1));
    e.tfinger.pressure = phase == InjectPhase::Up ? 0.0f : 1.0f;
    e.tfinger.windowID = WindowId();
    SDL_PushEvent(&e);
    int wx = 0, wy = 0;
    ToWindowPoints(x, y, dw, dh, &wx, &wy);
    PushMouse(phase, wx, wy, SDL_TOUCH_MOUSEID);
}

void InjectMouse(InjectPhase phase, float x, float y, int dw, int dh) {
    int wx = 0, wy = 0;
    ToWindowPoints(x, y, dw, dh, &wx, &wy);
    PushMouse(phase, wx, wy, 0);
}

// Queues only the notification: the real window is not minimised, hidden or focused.
bool InjectWindowEvent(const std::string& name) {
    if (name == "close") {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        return true;
    }
    Uint8 what;
    if (name == "focus-lost") what = SDL_WINDOWEVENT_FOCUS_LOST;
    else if (name == "focus-gained") what = SDL_WINDOWEVENT_FOCUS_GAINED;
    else if (name == "minimize") what = SDL_WINDOWEVENT_MINIMIZED;
    else if (name == "restore") what = SDL_WINDOWEVENT_RESTORED;
    else if (name == "hide") what = SDL_WINDOWEVENT_HIDDEN;
    else if (name == "show") what = SDL_WINDOWEVENT_SHOWN;
    else return false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = what;
    SDL_PushEvent(&e);
    return true;
}

}  // namespace plexo::app
