/*
 * Owns the SDL window with its OpenGL context and turns SDL's event queue into the app's own
 * events. Init starts SDL's video and event subsystems and opens the window; Reopen replaces
 * window and context while the subsystems keep running; Shutdown closes everything. A non-null
 * window_ also means the subsystems are held, so each failure path gives them back and leaves it
 * null. PollEvents drains the queue through EventTranslator, which remembers the active pointer
 * and the paused state between events.
 */
#include "app/window/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace plexo::app {
namespace {

// window_ is stored untyped, so SDL calls that need the window get it through this cast.
SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

// A variable that is set but empty counts as no display.
bool HasDisplayVariable() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// With only DISPLAY=:0 set this gives "DISPLAY=:0 did not answer"; with both set they are joined
// by a comma.
std::string NoDisplayDetail() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    std::string d;
    if (x && *x) d += std::string("DISPLAY=") + x;
    if (wl && *wl) d += std::string(d.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wl;
    return d.empty() ? "DISPLAY and WAYLAND_DISPLAY are empty" : d + " did not answer";
}

}  // namespace

SdlWindow::~SdlWindow() { Shutdown(); }

bool SdlWindow::Init(const WindowSettings& s, std::string* error) {
    // Hints must be in place before video starts. These stop SDL making mouse events from touches
    // and touches from the mouse; the translator still filters SDL_TOUCH_MOUSEID, because events
    // pushed straight into the queue do not pass through the hints.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // No display at all, and no video driver asked for: say so plainly
    // rather than let SDL probe every driver it has.
    const char* videoDriver = std::getenv("SDL_VIDEODRIVER");
    if (!HasDisplayVariable() && (!videoDriver || !*videoDriver)) {
        *error = "there is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so no window can open; "
                 "plexo-sim plays the game without one (see docs/sim.md)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // The no-display message can come up here only when SDL_VIDEODRIVER is set, since the
        // check above has already returned otherwise.
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        if ((!x || !*x) && (!wl || !*wl)) {
            *error = "there is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so no window can open; "
                     "plexo-sim plays the game without one (see docs/sim.md)";
        } else {
            *error = std::string("cannot start SDL video: ") + SDL_GetError();
        }
        return false;
    }
    // Without a display SDL falls back to its offscreen driver, where a
    // window opens that nobody can see or close. Only a run that asks for it
    // (SDL_VIDEODRIVER=offscreen) gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && (!asked || !*asked)) {
        // Matches the SDL_InitSubSystem above, which SDL counts by reference; window_ is still
        // null, so Shutdown would not release it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        *error = std::string("no display could be opened (") + NoDisplayDetail() +
                 "), so no window can open; plexo-sim plays the game without one (see docs/sim.md)";
        return false;
    }
    if (!OpenGlWindow(s, error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

// The old context goes with its window, so GL objects made in it must be created again by the
// caller. On failure the subsystems are released and window_ is null, so a later Reopen starts
// over through Init.
bool SdlWindow::Reopen(const WindowSettings& s, std::string* error) {
    if (!window_) return Init(s, error);
    CloseGlWindow();
    if (!OpenGlWindow(s, error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

// Needs video started and window_ null: the success check after the loop relies on window_ being
// set only by an attempt that got both a window and a context.
bool SdlWindow::OpenGlWindow(const WindowSettings& s, std::string* error) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Try desktop GL 3.3 core with 4× multisampling, then without, then GLES 3.
    struct Attempt {
        int profile, major, minor, samples;
    };
    // The first sample count comes from the settings; if it is 0, the second attempt simply
    // repeats the first.
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, s.samples},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0}};
    std::string reasons;
    for (const Attempt& a : attempts) {
        // Attributes are read when the window and context are created, so they are set before each
        // SDL_CreateWindow, and a failed attempt's window is not reused.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        SDL_Window* w = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                         s.height, flags);
        if (!w) {
            reasons += std::string(reasons.empty() ? "" : "; ") + SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(w);
        if (!ctx) {
            reasons += std::string(reasons.empty() ? "" : "; ") + SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        window_ = w;
        context_ = ctx;
        break;
    }
    if (!window_) {
        *error = "cannot open an OpenGL 3.3 window: " + reasons;
        return false;
    }
    SDL_SetWindowMinimumSize(Win(window_), 180, 320);
    // The swap interval applies to the current context, which SDL_GL_CreateContext has just made
    // current. vsync_ records whether vsync was both asked for and accepted.
    vsync_ = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    // SDL 2 can have text input on from the start; turning it off leaves it to StartTextInput to
    // ask for typed characters.
    SDL_StopTextInput();
    return true;
}

// Acts only on a change of state, so repeating the same request does nothing.
void SdlWindow::StartTextInput(bool on) {
    if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
}

// Appends to out without clearing it. The sizes are read once, so the whole batch is scaled by the
// same factors.
void SdlWindow::PollEvents(std::vector<AppEvent>& out) {
    if (!window_) return;
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(Win(window_), &ww, &wh);
    SDL_GL_GetDrawableSize(Win(window_), &dw, &dh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) translator_.Translate(e, ww, wh, dw, dh, out);
}

// Output positions are drawable pixels from the top-left. Mouse positions are window points and
// need scaling: with a 540x960 window and a 1080x1920 drawable, (135, 240) becomes (270, 480).
// Finger positions are already fractions, so they are multiplied by the drawable size alone.
void EventTranslator::Translate(const SDL_Event& e, int ww, int wh, int dw, int dh, std::vector<AppEvent>& out) {
    const float sx = float(dw) / float(ww > 0 ? ww : 1), sy = float(dh) / float(wh > 0 ? wh : 1);
    switch (e.type) {
        case SDL_QUIT: out.push_back({AppEventType::Quit}); break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse and finger exclude each other: a press is ignored while a finger is tracked,
            // and a finger is ignored while the button is down.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && touchFinger_ < 0) {
                pointerDown_ = true;
                out.push_back({AppEventType::PointerDown, float(e.button.x) * sx, float(e.button.y) * sy});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // Requiring pointerDown_ means a release is reported only after a reported press.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
                pointerDown_ = false;
                out.push_back({AppEventType::PointerUp, float(e.button.x) * sx, float(e.button.y) * sy});
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves are reported with no button held too, so a PointerMove does not imply a press.
            if (e.motion.which != SDL_TOUCH_MOUSEID && touchFinger_ < 0) {
                out.push_back({AppEventType::PointerMove, float(e.motion.x) * sx, float(e.motion.y) * sy});
            }
            break;
        // Only the first finger drives the pointer, as on the phone.
        case SDL_FINGERDOWN:
            // A negative touchFinger_ means no finger is tracked.
            if (touchFinger_ < 0 && !pointerDown_) {
                touchFinger_ = e.tfinger.fingerId;
                out.push_back({AppEventType::PointerDown, e.tfinger.x * float(dw), e.tfinger.y * float(dh)});
            }
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.fingerId == touchFinger_) {
                out.push_back({AppEventType::PointerMove, e.tfinger.x * float(dw), e.tfinger.y * float(dh)});
            }
            break;
        case SDL_FINGERUP:
            if (e.tfinger.fingerId == touchFinger_) {
                // Frees the pointer for the next SDL_FINGERDOWN. A second finger still resting on
                // the screen does not take over; it has to lift and touch again.
                touchFinger_ = -1;
                out.push_back({AppEventType::PointerUp, e.tfinger.x * float(dw), e.tfinger.y * float(dh)});
            }
            break;
        case SDL_TEXTINPUT: out.push_back({AppEventType::Text, 0, 0, e.text.text}); break;
        // Key repeats are not filtered, so holding backspace keeps producing Backspace events.
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) out.push_back({AppEventType::Back});
            else if (e.key.keysym.sym == SDLK_BACKSPACE) out.push_back({AppEventType::Backspace});
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) out.push_back({AppEventType::Submit});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({AppEventType::FocusLost}); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({AppEventType::FocusGained}); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // minimised_ is shared with the background and foreground cases below, so
                    // Paused and Resumed alternate: hidden followed by minimised gives one Paused,
                    // and the first restore or show gives one Resumed.
                    if (!minimised_) out.push_back({AppEventType::Paused});
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised_) out.push_back({AppEventType::Resumed});
                    minimised_ = false;
                    break;
                // SDL sends this for size changes made by the program as well as by the user.
                case SDL_WINDOWEVENT_SIZE_CHANGED: out.push_back({AppEventType::Resized}); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!minimised_) out.push_back({AppEventType::Paused});
            minimised_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (minimised_) out.push_back({AppEventType::Resumed});
            minimised_ = false;
            break;
        case SDL_APP_TERMINATING: out.push_back({AppEventType::Quit}); break;
        default: break;
    }
}

void SdlWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(Win(window_));
}

// Gives 1x1 without a window, so callers can still divide by the result.
void SdlWindow::DrawableSize(int* w, int* h) const {
    *w = *h = 1;
    if (window_) SDL_GL_GetDrawableSize(Win(window_), w, h);
}

// The context is deleted before the window it was made for. Nulling both pointers makes a repeated
// call harmless.
void SdlWindow::CloseGlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Win(window_));
    context_ = window_ = nullptr;
}

void SdlWindow::Shutdown() {
    // Read before CloseGlWindow clears window_. It limits the quit to one per successful opening,
    // so an explicit Shutdown followed by the destructor does not release the subsystems twice.
    const bool open = window_ != nullptr;
    CloseGlWindow();
    if (open) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace plexo::app
