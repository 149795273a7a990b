/*
 * Feeds hand-built SDL events straight to EventTranslator and checks the app events that come out,
 * with no window and no SDL queue involved. Small builders fill in the SDL structs, and Feed runs
 * a list of them through one translator at a fixed window and drawable size. The translator
 * remembers things between events, such as which finger is the pointer and whether the app is
 * already paused. So the order inside a list matters, and each test begins with a translator of
 * its own.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/window/SdlWindow.h"

namespace plexo::app {
namespace {

// SDL_Event is a union, so the type decides whether the motion or the button member is filled; a
// motion event ignores the button argument. Passing SDL_TOUCH_MOUSEID as which marks the event as
// one SDL made up from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Touch positions are fractions of the window from 0 to 1, unlike the mouse's window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// A 540 x 960 window whose drawable is twice as large (a high-density screen).
std::vector<AppEvent> Feed(EventTranslator& t, const std::vector<SDL_Event>& in) {
    std::vector<AppEvent> out;
    // Mouse points double on each axis (100 becomes 200), while finger fractions scale by the
    // drawable itself (0.5 of 1080 is 540).
    for (const auto& e : in) t.Translate(e, 540, 960, 1080, 1920, out);
    return out;
}

TEST(EventTranslator, MouseButtonZeroDrivesThePointerInDrawablePixels) {
    EventTranslator t;
    auto out = Feed(t, {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Mouse(SDL_MOUSEMOTION, 110, 210),
                       Mouse(SDL_MOUSEBUTTONUP, 120, 220), Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT)});
    ASSERT_EQ(out.size(), 3u);  // the right button is not the pointer
    EXPECT_EQ(out[0].type, AppEventType::PointerDown);
    EXPECT_FLOAT_EQ(out[0].x, 200);
    EXPECT_FLOAT_EQ(out[0].y, 400);
    EXPECT_EQ(out[1].type, AppEventType::PointerMove);
    EXPECT_EQ(out[2].type, AppEventType::PointerUp);
    EXPECT_FLOAT_EQ(out[2].x, 240);
}

TEST(EventTranslator, OnlyTheFirstFingerCountsAndTouchMadeMouseEventsAreDropped) {
    EventTranslator t;
    // Finger 7 goes down first and holds the pointer until it lifts, so finger 8's three events
    // and the two touch-made mouse events yield nothing: eight events in, three out. The last
    // position is 0.6 * 1080 = 648 across and 0.3 * 1920 = 576 down.
    auto out = Feed(t, {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID),
                       Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f),
                       Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f), Finger(SDL_FINGERUP, 8, 0.2f, 0.2f),
                       Finger(SDL_FINGERUP, 7, 0.6f, 0.3f), Mouse(SDL_MOUSEBUTTONUP, 270, 240, SDL_TOUCH_MOUSEID)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, AppEventType::PointerDown);
    EXPECT_FLOAT_EQ(out[0].x, 540);
    EXPECT_FLOAT_EQ(out[0].y, 480);
    EXPECT_EQ(out[1].type, AppEventType::PointerMove);
    EXPECT_FLOAT_EQ(out[1].x, 648);
    EXPECT_EQ(out[2].type, AppEventType::PointerUp);
    EXPECT_FLOAT_EQ(out[2].y, 576);
    // After the first finger lifts, a new touch is the pointer again.
    auto again = Feed(t, {Finger(SDL_FINGERDOWN, 9, 0.0f, 0.0f)});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].type, AppEventType::PointerDown);
}

TEST(EventTranslator, BackFocusAndMinimiseBecomeAppEvents) {
    EventTranslator t;
    auto out = Feed(t, {Key(SDLK_ESCAPE), Key(SDLK_AC_BACK), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                       Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_HIDDEN),
                       Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_SHOWN),
                       Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    std::vector<AppEventType> types;
    for (const auto& e : out) types.push_back(e.type);
    // Minimised then hidden pauses once; restored then shown resumes once.
    EXPECT_EQ(types, (std::vector<AppEventType>{AppEventType::Back, AppEventType::Back, AppEventType::FocusLost,
                                                AppEventType::Paused, AppEventType::Resumed, AppEventType::FocusGained}));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by the array's size and
    // always ends in a null.
    SDL_strlcpy(text.text.text, "é1", sizeof(text.text.text));
    auto typed = Feed(t, {text});
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].text, "é1");
}

}  // namespace
}  // namespace plexo::app
