/*
 * Feeds raw pointer, button and touch events and checks what a frame sees of them. Fed events wait
 * until the next frame begins, which then applies them and sets the down and up flags for that
 * frame alone. Touches go through the same path and also drive mouse button zero.
 */
#include "EngineFixture.h"
#include "platform/engine/Input.h"

namespace plexo::engine::test {
namespace {

class InputTest : public EngineTest {};

TEST_F(InputTest, TheFrameSeesDownHeldUpOnceEach) {
    Input::FeedPointerPosition({100, 200});
    Input::FeedButton(0, true);
    EXPECT_FALSE(Input::GetMouseButton(0));  // nothing changes until the next frame begins
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{100, 200, 0}));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::FeedPointerPosition({150, 250});
    Input::FeedButton(0, false);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{150, 250, 0}));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// Down and up for one button never share a frame here, or code polling once a frame could miss the
// press. The position is held back with the release: x is 10 in the first frame and 20 in the
// second.
TEST_F(InputTest, AClickWithinOneFrameIsSplitOverTwoFrames) {
    Input::FeedPointerPosition({10, 10});
    Input::FeedButton(0, true);
    Input::FeedPointerPosition({20, 20});
    Input::FeedButton(0, false);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition().x, 10);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition().x, 20);
}

TEST_F(InputTest, TheFirstTouchDrivesButtonZeroAndOthersAreIgnored) {
    Input::FeedTouch(7, TouchPhase::Began, {300, 400});
    Input::FeedTouch(8, TouchPhase::Began, {900, 900});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), (Vec3{300, 400, 0}));
    // Finger 8 is still down but must not move the pointer or add to the touch count.
    Input::FeedTouch(8, TouchPhase::Moved, {0, 0});
    Input::FeedTouch(7, TouchPhase::Moved, {310, 420});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the last frame's position: 310 - 300 and 420 - 400.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{10, 20}));
    Input::FeedTouch(7, TouchPhase::Ended, {310, 420});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch stays listed for one frame so that its end can be seen, then the count drops
    // to 0.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
}  // namespace plexo::engine::test
