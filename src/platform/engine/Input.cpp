/*
 * Queues raw pointer events under a mutex and turns them into a view that holds still for a whole
 * frame. The Feed calls append to the queue; Snapshot consumes it in order, stopping early when
 * one frame could not show the next event, and leaves the rest for later frames. The button and
 * touch getters only read the resulting arrays and positions. They take no lock, so they belong on
 * the thread that runs Snapshot.
 */
#include "platform/engine/Input.h"

#include <vector>
#include <mutex>

#include "platform/engine/ResetRegistry.h"

namespace plexo::engine {

namespace {
struct RawEvent {
    enum Kind { Position, Button } kind;
    int button = 0;
    bool down = false;
    Vec2 pos;
    bool touch = false;
};
struct InputState {
    std::mutex mutex;
    // A queue read from `head`; emptied (capacity kept) once read to the end, so feeding allocates nothing.
    std::vector<RawEvent> events;
    // Index of the next event to apply; those before it are already consumed.
    size_t head = 0;
    // The frame's view
    bool held[3] = {false, false, false};
    // Set for one frame only: Snapshot clears both arrays before it applies events.
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    Vec2 pos;
    Vec2 prevPos;
    bool touchSource = false;
    int touchFinger = -1;  // primary finger while one is down
};
// Built on first use, so it exists even when called while other statics are still being
// initialised.
InputState& I() {
    static InputState s;
    return s;
}
ResetRegistry::Registration g_reset("engine.input", [] { Input::Reset(); }, ResetRegistry::kEngineLate);

struct ScreenState {
    int width = 1080, height = 1920;
    float dpi = 420.0f;
};
ScreenState& Scr() {
    static ScreenState s;
    return s;
}
}  // namespace

static bool Valid(int b) { return b >= 0 && b < 3; }

bool Input::GetMouseButtonDown(int b) { return Valid(b) && I().down[b]; }
bool Input::GetMouseButton(int b) { return Valid(b) && I().held[b]; }
bool Input::GetMouseButtonUp(int b) { return Valid(b) && I().up[b]; }
Vec3 Input::mousePosition() { return {I().pos.x, I().pos.y, 0.0f}; }
bool Input::anyKeyDown() { return I().down[0] || I().down[1] || I().down[2]; }

int Input::touchCount() {
    auto& s = I();
    if (!s.touchSource) return 0;
    // The frame of the release still counts as one touch, since held is already false then and the
    // game could otherwise not read the Ended phase.
    return (s.held[0] || s.up[0]) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    Touch t;
    auto& s = I();
    if (index != 0 || touchCount() == 0) return t;
    t.fingerId = 0;
    t.position = s.pos;
    // Movement over the whole frame. In a Began frame it also contains the jump from where the
    // pointer was before.
    t.deltaPosition = s.pos - s.prevPos;
    // Began and Ended win over movement, so a finger that lands and moves in the same frame
    // reports Began. Snapshot does not set down and up together for one button.
    if (s.down[0])
        t.phase = TouchPhase::Began;
    else if (s.up[0])
        t.phase = TouchPhase::Ended;
    else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    return t;
}

void Input::FeedPointerPosition(Vec2 p) {
    std::lock_guard lock(I().mutex);
    I().events.push_back({RawEvent::Position, 0, false, p, false});
}

void Input::FeedButton(int button, bool down) {
    if (!Valid(button)) return;
    std::lock_guard lock(I().mutex);
    I().events.push_back({RawEvent::Button, button, down, {}, false});
}

void Input::FeedTouch(int fingerId, TouchPhase phase, Vec2 p) {
    auto& s = I();
    std::lock_guard lock(s.mutex);
    // Only the first finger down drives the pointer; others are ignored until it lifts.
    if (phase == TouchPhase::Began) {
        // A second Began is dropped whole, so that finger stays ignored even after the first one
        // lifts, until it begins again.
        if (s.touchFinger != -1) return;
        s.touchFinger = fingerId;
        // Position goes in before the button, because Snapshot stops right after a press and the
        // press frame must already have the new position.
        s.events.push_back({RawEvent::Position, 0, false, p, true});
        s.events.push_back({RawEvent::Button, 0, true, p, true});
        return;
    }
    if (fingerId != s.touchFinger) return;
    s.events.push_back({RawEvent::Position, 0, false, p, true});
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        s.events.push_back({RawEvent::Button, 0, false, p, true});
        // Freed when fed, not when the game sees the release. A new finger may begin at once;
        // queue order still puts the release ahead of its press.
        s.touchFinger = -1;
    }
}

// Builds the next frame's view. For a queued press, release, press of one button: frame one shows
// down and stops, frame two shows up and stops at the second press, frame three shows down again.
void Input::Snapshot() {
    auto& s = I();
    std::lock_guard lock(s.mutex);
    s.prevPos = s.pos;
    for (int b = 0; b < 3; ++b) s.down[b] = s.up[b] = false;
    // Apply events in order; a press and a release of one button within a frame
    // are split over two frames so the game sees both.
    while (s.head < s.events.size()) {
        const RawEvent& e = s.events[s.head];
        if (e.kind == RawEvent::Position) {
            s.pos = e.pos;
        } else if (e.down) {
            if (!s.held[e.button]) {
                // Leaves the event at head, so it is the first one applied next frame.
                if (s.up[e.button]) break;
                s.held[e.button] = true;
                s.down[e.button] = true;
            }
        } else {
            if (s.held[e.button]) {
                if (s.down[e.button]) break;
                s.held[e.button] = false;
                s.up[e.button] = true;
            }
        }
        // Buttons 1 and 2 do not change the source, so a mouse button event among touches does not
        // hide the touch.
        if (e.button == 0 || e.kind == RawEvent::Position) s.touchSource = e.touch;
        bool pressed = e.kind == RawEvent::Button && e.down;
        // Advanced before the break, or the same press would be applied again next frame.
        ++s.head;
        // The frame of a press sees the pointer where it was pressed; later moves come next frame.
        if (pressed) break;
    }
    if (s.head == s.events.size()) {
        s.events.clear();
        s.head = 0;
    } else if (s.head > 256) {
        // A backlog that never quite empties would grow without end. Erasing shifts the remaining
        // events, so it waits until more than 256 are consumed.
        s.events.erase(s.events.begin(), s.events.begin() + static_cast<std::ptrdiff_t>(s.head));
        s.head = 0;
    }
}

// Also forgets a finger that is still down: its later moves and its lift are ignored until a new
// Began.
void Input::Reset() {
    auto& s = I();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.head = 0;
    for (int b = 0; b < 3; ++b) s.held[b] = s.down[b] = s.up[b] = false;
    s.pos = s.prevPos = {};
    s.touchSource = false;
    s.touchFinger = -1;
}

int Screen::width() { return Scr().width; }
int Screen::height() { return Scr().height; }
float Screen::dpi() { return Scr().dpi; }
// Sizes below 1 become 1, so code may divide by them.
void Screen::SetSize(int w, int h) {
    Scr().width = w > 0 ? w : 1;
    Scr().height = h > 0 ? h : 1;
}
void Screen::SetDpi(float d) { Scr().dpi = d > 0 ? d : 1.0f; }

}  // namespace plexo::engine
