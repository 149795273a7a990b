#include <gtest/gtest.h>

#include <SDL.h>

#include "app/window/EventInjector.h"
#include "app/window/SdlWindow.h"

namespace plexo::app {
namespace {

// SDL's event queue works without a display; what a script injects comes
// back out of it and through the window's translation.
class EventInjectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Without a window, window points are drawable pixels (1080 x 1920).
    std::vector<AppEvent> Drain() {
        std::vector<AppEvent> out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) translator.Translate(e, 1080, 1920, 1080, 1920, out);
        return out;
    }
    EventTranslator translator;
};

TEST_F(EventInjectorTest, AFingerIsOnePointerAndItsMadeUpMouseEventsAreDropped) {
    // Engine points: origin bottom left. (270, 1440) is a quarter across, a quarter down.
    InjectTouch(InjectPhase::Down, 270, 1440, 1, 1080, 1920);
    InjectTouch(InjectPhase::Down, 900, 100, 2, 1080, 1920);  // a second finger: ignored
    InjectTouch(InjectPhase::Move, 540, 960, 1, 1080, 1920);
    InjectTouch(InjectPhase::Up, 900, 100, 2, 1080, 1920);
    InjectTouch(InjectPhase::Up, 540, 960, 1, 1080, 1920);
    auto out = Drain();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, AppEventType::PointerDown);
    EXPECT_NEAR(out[0].x, 270, 0.5);
    EXPECT_NEAR(out[0].y, 480, 0.5);  // window pixels: origin top left
    EXPECT_EQ(out[1].type, AppEventType::PointerMove);
    EXPECT_EQ(out[2].type, AppEventType::PointerUp);
    EXPECT_NEAR(out[2].y, 960, 0.5);
}

TEST_F(EventInjectorTest, TheMouseKeysAndWindowEventsComeThrough) {
    InjectMouse(InjectPhase::Down, 100, 1820, 1080, 1920);
    InjectMouse(InjectPhase::Up, 100, 1820, 1080, 1920);
    ASSERT_TRUE(InjectKey("escape"));
    ASSERT_TRUE(InjectKey("backspace"));
    ASSERT_TRUE(InjectKey("return"));
    EXPECT_FALSE(InjectKey("f13"));
    ASSERT_TRUE(InjectWindowEvent("focus-lost"));
    ASSERT_TRUE(InjectWindowEvent("minimize"));
    ASSERT_TRUE(InjectWindowEvent("restore"));
    ASSERT_TRUE(InjectWindowEvent("close"));
    EXPECT_FALSE(InjectWindowEvent("maximise"));
    auto out = Drain();
    const AppEventType want[] = {AppEventType::PointerDown, AppEventType::PointerUp, AppEventType::Back,
                                 AppEventType::Backspace,   AppEventType::Submit,    AppEventType::FocusLost,
                                 AppEventType::Paused,      AppEventType::Resumed,   AppEventType::Quit};
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(int(out[i].type), int(want[i])) << i;
    EXPECT_NEAR(out[0].x, 100, 0.5);
    EXPECT_NEAR(out[0].y, 100, 0.5);
}

TEST_F(EventInjectorTest, LongTextArrivesWholeInPiecesThatKeepCharactersIntact) {
    // 3-byte characters straddle SDL's 31-byte pieces.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "\xE2\x82\xAC";  // the euro sign
    text += "42";
    InjectText(text);
    auto out = Drain();
    ASSERT_GT(out.size(), 1u);
    std::string joined;
    for (const auto& e : out) {
        ASSERT_EQ(e.type, AppEventType::Text);
        ASSERT_FALSE(e.text.empty());
        // No piece starts inside a character.
        EXPECT_NE(static_cast<unsigned char>(e.text[0]) & 0xC0, 0x80);
        joined += e.text;
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace plexo::app
