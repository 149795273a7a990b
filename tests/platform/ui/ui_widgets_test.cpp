// The scroll view, masks, native sizes, field changes and the audio source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/ui/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"

namespace plexo::ui {
namespace {

using engine::Node;
using engine::Vec2;

// Drives widgets through real engine frames. The event system sits on the canvas node, so a tick
// handles the pointer fed before it.
class UiWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        engine::Screen::SetSize(1080, 1920);
        canvasNode = Node::Create("Canvas");
        canvasNode->AddBehaviour<Canvas>();
        canvasNode->AddBehaviour<EventSystem>();
    }
    void TearDown() override { engine::ResetRegistry::ResetAll(); }

    // Both anchors share one point, so the size given is the final size and the position is that
    // of the pivot relative to the anchor.
    static RectTransform* Place(Node* n, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
        auto* rt = n->AddBehaviour<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
    // Feeds the pointer state and then runs one frame, so a tap takes two calls: one with the
    // button down and one with it up.
    static void Pointer(Vec2 p, bool down) {
        engine::Input::FeedPointerPosition(p);
        engine::Input::FeedButton(0, down);
        Frame();
    }

    // A 600-wide window at (240, 800) over a 1800-wide strip of three
    // 600-wide cards, each a button, the strip's left end at the window's.
    void BuildStrip() {
        Node* view = Node::Create("Scroll", canvasNode);
        Place(view, {0, 0}, {0, 0}, {240, 800}, {600, 300});
        view->AddBehaviour<Image>();
        view->AddBehaviour<RectMask>();
        scroll = view->AddBehaviour<ScrollView>();
        Node* content = Node::Create("Content", view);
        // The content hangs from the window's lower-left corner, so its anchored x is the scroll
        // offset: 0 shows the left end, and negative values move the strip left.
        scroll->content = Place(content, {0, 0}, {0, 0}, {0, 0}, {1800, 300});
        for (int i = 0; i < 3; ++i) {
            Node* card = Node::Create("Card", content);
            Place(card, {0, 0}, {0, 0}, {600.0f * i, 0}, {600, 300});
            card->AddBehaviour<Image>();
            auto* b = card->AddBehaviour<Button>();
            b->sceneName = "Card.OnClick";
            b->argument = std::to_string(i);
            // The index is captured by value because the loop variable changes; the list of clicks
            // belongs to the fixture and so outlives the callbacks.
            b->onClick.Subscribe([this, i] { clicked.push_back(i); });
        }
    }

    Node* canvasNode = nullptr;
    ScrollView* scroll = nullptr;
    std::vector<int> clicked;
};

TEST_F(UiWidgetsTest, NormalizedPositionMovesTheContentBetweenItsEnds) {
    BuildStrip();
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    // The travel is the content's width less the window's, 1800 - 600 = 1200, so position 1 is an
    // offset of -1200 and 0.5 is -600.
    scroll->horizontalNormalizedPosition(1.0f);
    EXPECT_FLOAT_EQ(scroll->content->WorldRect().x, 240.0f - 1200.0f) << "the right end at the window's";
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1.0f);
    scroll->horizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, -600.0f);
    // Past an end is clamped back.
    scroll->content->anchoredPosition.x = 200.0f;
    scroll->Clamp();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, 0.0f);
    scroll->content->anchoredPosition.x = -5000.0f;
    scroll->Clamp();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, -1200.0f);
    // Vertical is off: nothing moves that way.
    scroll->content->anchoredPosition.y = 50.0f;
    scroll->Clamp();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 50.0f);
}

TEST_F(UiWidgetsTest, ContentNoWiderThanTheWindowStaysInside) {
    BuildStrip();
    // Content of 400 in a window of 600 has no travel to divide by: setting a position leaves it
    // at the left end, and reading gives 0. Clamping still lets it sit anywhere in the spare 600 -
    // 400 = 200, so 300 comes back to 200.
    scroll->content->sizeDelta.x = 400.0f;
    scroll->horizontalNormalizedPosition(1.0f);
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    scroll->content->anchoredPosition.x = 300.0f;
    scroll->Clamp();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.x, 200.0f);
}

TEST_F(UiWidgetsTest, ADragScrollsInsteadOfClickingAndATapStillClicks) {
    BuildStrip();
    // A tap on the first card clicks it.
    Pointer({400, 950}, true);
    Pointer({400, 950}, false);
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    EXPECT_FALSE(scroll->IsDragging());
    // A drag to the left: the content follows the pointer, no click.
    Pointer({800, 950}, true);
    // Twenty moves of 20 units carry the content 400 to the left. The first card then spans -160
    // to 440, so it is still under the pointer at the release at x = 400; the drag itself has to
    // suppress the click.
    for (int x = 780; x >= 400; x -= 20) Pointer({float(x), 950}, true);
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_NEAR(scroll->content->anchoredPosition.x, -400.0f, 1e-3f);
    Pointer({400, 950}, false);
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    // The glide after release slows down and stops at the far end at most.
    for (int i = 0; i < 300; ++i) Frame();
    // The comparison is exact, so the glide has to end at zero speed and not just fade towards it;
    // 300 frames give it five seconds.
    EXPECT_EQ(scroll->velocity.x, 0.0f);
    EXPECT_LT(scroll->content->anchoredPosition.x, -420.0f) << "it glided on";
    EXPECT_GE(scroll->content->anchoredPosition.x, -1200.0f);
}

TEST_F(UiWidgetsTest, AMaskKeepsHitsInsideItsRectangle) {
    BuildStrip();
    // The second card lies right of the window: hidden there, so not pressable.
    std::vector<std::string> keys;
    for (Button* b : EventSystem::PressableButtons()) keys.push_back(b->Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Card.OnClick 0"}));
    // The point is inside the second card (840 to 1440) but past the window's right edge at 840,
    // so the mask alone rejects it.
    EXPECT_EQ(EventSystem::ButtonAt({1000, 950}), nullptr);
    // Half way, the content is at -600, which puts the second card exactly over the window and the
    // other two outside it.
    scroll->horizontalNormalizedPosition(0.5f);
    keys.clear();
    for (Button* b : EventSystem::PressableButtons()) keys.push_back(b->Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Card.OnClick 1"}));
}

TEST_F(UiWidgetsTest, NativeSizeComesFromTheSceneSpriteSizes) {
    Node* n = Node::Create("Marker", canvasNode);
    auto* rt = Place(n, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The anchors now stretch over half the canvas, 540 units wide. Without pulling anchorMax back
    // to anchorMin, a sizeDelta of 150 would give a width of 540 + 150 = 690.
    rt->anchorMax = {1, 1};
    auto* img = n->AddBehaviour<Image>();
    img->sprite = "marker";
    // With no size known for the sprite the call reports failure and leaves the rectangle as it
    // was.
    EXPECT_FALSE(img->SetNativeSize());
    EXPECT_EQ(rt->sizeDelta, (Vec2{10, 10}));
    Image::SetSpriteSize("marker", {150, 120});
    EXPECT_TRUE(img->SetNativeSize());
    EXPECT_EQ(rt->sizeDelta, (Vec2{150, 120}));
    EXPECT_EQ(rt->anchorMax, rt->anchorMin);
    EXPECT_FLOAT_EQ(rt->WorldRect().width, 150.0f);
}

TEST_F(UiWidgetsTest, AFieldAnnouncesOnlyRealChanges) {
    InputField field;
    std::vector<std::string> seen;
    field.onValueChanged.Subscribe([&](std::string t) { seen.push_back(t); });
    field.SetText("12");
    field.SetText("12");
    field.SetText("1\n2");  // control characters dropped: the same text
    // Clearing the text is a real change, so listeners get an empty string.
    field.SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"12", ""}));
}

TEST_F(UiWidgetsTest, AMutedSourcePlaysNothing) {
    std::vector<std::string> device;
    AudioSource::device = [&](const std::string& c) { device.push_back(c); };
    auto* src = Node::Create("Audio")->AddBehaviour<AudioSource>();
    src->PlayOneShot("PickPin");
    src->PlayOneShot("PickPin");  // overlapping plays are separate
    src->mute = true;
    src->PlayOneShot("CollectVora");
    EXPECT_EQ(device, (std::vector<std::string>{"PickPin", "PickPin"}));
    // The muted play is missing from the record as well as from the device, so both lists hold the
    // same two entries.
    EXPECT_EQ(AudioSource::Played(), device);
}

}  // namespace
}  // namespace plexo::ui
