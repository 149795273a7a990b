/*
 * Builds small node trees under one canvas and checks how rectangles are laid out and scaled,
 * which button takes a hit, and how colour tags in a text become runs. The fixture resets the
 * engine, makes a canvas on a 1080 by 1920 screen and offers helpers that place boxes and buttons
 * in parent coordinates. Hit tests ask EventSystem directly by point or by key, while the press
 * and release test feeds the pointer and ticks the engine. Nodes live in the engine's shared
 * world, so the resets keep one test's buttons out of the next.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace plexo::ui {
namespace {

using engine::Node;
using engine::Vec2;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        EventSystem::Reset();
        // At this size one canvas unit is one screen pixel, so tests can use the same numbers for
        // layout and for pointer positions.
        engine::Screen::SetSize(1080, 1920);
        canvasNode = Node::Create("Canvas");
        canvas = canvasNode->AddBehaviour<Canvas>();
    }
    void TearDown() override { engine::ResetRegistry::ResetAll(); }

    // A box with an image under `parent`, centred at (x, y) of the parent's lower-left corner.
    Node* Box(const char* name, Node* parent, Vec2 center, Vec2 size) {
        Node* n = Node::Create(name, parent);
        auto* rt = n->AddBehaviour<RectTransform>();
        // With both anchors on one point, sizeDelta is the size itself and not an addition to a
        // stretched span. The pivot keeps its default, which puts the box's middle on the
        // position: 600 by 400 at (540, 960) starts at (240, 760).
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        n->AddBehaviour<Image>();
        return n;
    }
    Button* ButtonBox(const char* key, Node* parent, Vec2 center, Vec2 size, int* clicks) {
        Node* n = Box(key, parent, center, size);
        auto* b = n->AddBehaviour<Button>();
        b->sceneName = key;
        // The counter is captured as a pointer, so the caller's int must outlive any click on this
        // button.
        b->onClick.Subscribe([clicks] { ++*clicks; });
        return b;
    }
    // A button is listed when it is interactable and a hit at its own centre reaches it, so one
    // covered there is missing even if its edges can still be hit.
    static std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (Button* b : EventSystem::PressableButtons()) out.push_back(b->Key());
        return out;
    }

    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect expected;
    };
    const Rect parent{100, 200, 400, 300};
    // The anchors pick a point or a span in the parent, sizeDelta adds to that span, and the pivot
    // is the point of the result that the position moves. First case: the anchor is (100 + 200,
    // 200 + 150) = (300, 350), and taking off half of 100 by 50 gives (250, 325). Last case: the
    // span of 400 loses 20, giving a width of 380 that starts at 100 + 10 = 110.
    for (const Case& c : {
             Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 325, 100, 50}},
             Case{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
             Case{{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40}, {455, 455, 40, 40}},
             Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 400, 300}},
             Case{{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 60}, {110, 210, 380, 60}},
         }) {
        Node* n = Node::Create("r", canvasNode);
        auto* rt = n->AddBehaviour<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.pos;
        rt->sizeDelta = c.size;
        EXPECT_EQ(rt->LocalRect(parent), c.expected);
    }
}

TEST_F(UiTest, ScaleGrowsWhatIsShownAboutThePivotButNotTheLayout) {
    Node* panel = Box("panel", canvasNode, {540, 960}, {600, 400});  // (240, 760)..(840, 1160)
    Node* child = Box("child", panel, {100, 100}, {50, 50});
    EXPECT_EQ(RectTransform::WorldRectOf(child), (Rect{315, 835, 50, 50}));
    // Scaling by 2 doubles the distance of an edge from the pivot at (540, 960): the panel's left
    // edge goes from 240 to 540 - 600 = -60, the child's from 315 to 540 - 450 = 90.
    panel->localScale = {2, 2, 1};
    EXPECT_EQ(RectTransform::WorldRectOf(panel), (Rect{240, 760, 600, 400})) << "layout is unscaled";
    EXPECT_EQ(RectTransform::VisibleRectOf(panel), (Rect{-60, 560, 1200, 800}));
    // The child is scaled about the panel's pivot (540, 960) too.
    EXPECT_EQ(RectTransform::VisibleRectOf(child), (Rect{90, 710, 100, 100}));
    int clicks = 0;
    // The button fills the child, so it is drawn from (90, 710) to (190, 810). The point (100,
    // 720) is inside that but outside the unscaled rectangle, which starts at (315, 835).
    Button* b = ButtonBox("Scaled.Press", child, {25, 25}, {50, 50}, &clicks);
    EXPECT_EQ(EventSystem::ButtonAt({100, 720}), b) << "hit where it is drawn";
    EXPECT_TRUE(EventSystem::Click("Scaled.Press"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TheCanvasFollowsWidthOrHeight) {
    engine::Screen::SetSize(540, 960);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(canvas->size(), (Vec2{1080, 1920}));
    engine::Screen::SetSize(1080, 2400);  // taller than the reference
    // Matching the width gives a scale of 1080 / 1080 = 1 and leaves a height of 2400. Matching
    // the height gives 2400 / 1920 = 1.25, which brings the height back to 1920.
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->size().x, 1080);
    EXPECT_FLOAT_EQ(canvas->size().y, 2400);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->size().y, 1920);
    EXPECT_EQ(canvas->ScreenToCanvas({1080, 2400}), canvas->size());
}

TEST_F(UiTest, TheTopmostShownTargetTakesTheHit) {
    int back = 0, front = 0;
    Button* b1 = ButtonBox("Back.Press", canvasNode, {540, 960}, {400, 400}, &back);
    Button* b2 = ButtonBox("Front.Press", canvasNode, {540, 960}, {100, 100}, &front);
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), b2) << "later siblings are on top";
    // x = 400 is inside the back box (340 to 740) but left of the front one (490 to 590).
    EXPECT_EQ(EventSystem::ButtonAt({400, 960}), b1);
    EXPECT_EQ(EventSystem::ButtonAt({10, 10}), nullptr);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Front.Press"})) << "Back.Press is covered at its centre";

    b2->node()->SetActive(false);
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), b1);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Back.Press"}));

    b2->node()->SetActive(true);
    b2->node()->GetBehaviour<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::ButtonAt({540, 960}), b1) << "not a raycast target: hits pass";
}

TEST_F(UiTest, CanvasGroupsSwitchHitsAndInteractionForAWholeBranch) {
    int clicks = 0, under = 0;
    ButtonBox("Under.Press", canvasNode, {540, 960}, {1080, 1920}, &under);
    Node* popup = Box("popup", canvasNode, {540, 960}, {800, 800});
    auto* group = popup->AddBehaviour<CanvasGroup>();
    // The popup's lower-left corner is (140, 560), so this button's centre is (540, 960), the same
    // as that of Under.Press. Whichever takes the hit there keeps the other out of the pressable
    // list.
    Button* ok = ButtonBox("Popup.Ok", popup, {400, 400}, {200, 100}, &clicks);

    EXPECT_EQ(Keys(), (std::vector<std::string>{"Popup.Ok"}));

    // Switching off interaction refuses the press but still takes the hit; switching off
    // blocksRaycasts further down does let hits through to what lies below.
    group->interactable = false;
    EXPECT_FALSE(ok->IsInteractable());
    EXPECT_TRUE(Keys().empty()) << "the popup still covers the button under it";
    std::string error;
    EXPECT_FALSE(EventSystem::Click("Popup.Ok", &error));
    EXPECT_EQ(error, "button \"Popup.Ok\" is not interactable");
    EXPECT_FALSE(EventSystem::Click("Under.Press", &error));
    EXPECT_EQ(error, "button \"Under.Press\" is covered by \"Popup.Ok\"");

    group->interactable = true;
    group->blocksRaycasts = false;
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Under.Press"})) << "hits pass through the branch";

    group->blocksRaycasts = true;
    // Alpha multiplies down the branch, 0.5 * 0.5 = 0.25, and a faint button still takes clicks.
    group->alpha = 0.5f;
    ok->node()->GetBehaviour<Image>()->color.a = 0.5f;
    EXPECT_FLOAT_EQ(ok->node()->GetBehaviour<Image>()->EffectiveAlpha(), 0.25f);
    EXPECT_TRUE(EventSystem::Click("Popup.Ok", &error)) << error;
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(under, 0);
}

TEST_F(UiTest, ButtonsAreNamedByClassMethodAndArgument) {
    int scissors = 0, freeze = 0;
    Button* a = ButtonBox("ItemBase.OnClick", canvasNode, {200, 200}, {100, 100}, &scissors);
    a->argument = "Scissors";
    Button* b = ButtonBox("ItemBase.OnClick", canvasNode, {400, 200}, {100, 100}, &freeze);
    b->argument = "Freeze";
    // The key is built from the scene name and the argument when asked for, so arguments set after
    // creation count, and two buttons with one scene name stay distinct.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ItemBase.OnClick Scissors", "ItemBase.OnClick Freeze"}));
    EXPECT_TRUE(EventSystem::Click("ItemBase.OnClick Freeze"));
    EXPECT_EQ(freeze, 1);
    EXPECT_EQ(scissors, 0);
    std::string error;
    EXPECT_FALSE(EventSystem::Click("ItemBase.OnClick Moves", &error));
    EXPECT_EQ(error, "no button named \"ItemBase.OnClick Moves\"");
    // A hidden button is still found by its key, so the error tells it apart from a key that does
    // not exist.
    a->node()->SetActive(false);
    EXPECT_FALSE(EventSystem::Click("ItemBase.OnClick Scissors", &error));
    EXPECT_EQ(error, "button \"ItemBase.OnClick Scissors\" is hidden");
}

TEST_F(UiTest, APressAndReleaseOverTheSameButtonClicks) {
    Node* es = Node::Create("EventSystem");
    es->AddBehaviour<EventSystem>();
    int clicks = 0, other = 0;
    ButtonBox("A.Press", canvasNode, {200, 200}, {100, 100}, &clicks);
    ButtonBox("B.Press", canvasNode, {600, 200}, {100, 100}, &other);
    auto frame = [] { engine::Engine::Tick(1.0 / 60.0); };
    engine::Input::FeedPointerPosition({200, 200});
    engine::Input::FeedButton(0, true);
    // Press and release go in separate frames, so that the event system sees the button down
    // before it sees it up.
    frame();
    EXPECT_TRUE(EventSystem::pressStartedOverUI());
    engine::Input::FeedButton(0, false);
    frame();
    EXPECT_EQ(clicks, 1);
    // Dragged off before release: no click.
    engine::Input::FeedButton(0, true);
    frame();
    // The move to the second button and the release arrive in the same frame; the click goes
    // neither to the button pressed nor to the one under the release.
    engine::Input::FeedPointerPosition({600, 200});
    engine::Input::FeedButton(0, false);
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(UiTest, ColourTagsSplitTheTextIntoRuns) {
    Text t;
    t.color = {1, 1, 1, 1};
    t.text = "Get <color=#008EE0>5</color> moves to keep playing!";
    EXPECT_EQ(t.PlainText(), "Get 5 moves to keep playing!");
    // The tags cut the text into "Get ", "5" and " moves to keep playing!"; runs outside the tags
    // keep the text's own colour.
    auto runs = t.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "5");
    EXPECT_NEAR(runs[1].color.g, 0x8E / 255.0f, 1e-6);
    EXPECT_EQ(runs[2].color, (Color{1, 1, 1, 1}));
    // Malformed tags stay as text; an unclosed tag colours to the end.
    EXPECT_EQ(Text::StripTags("a <color=red>b</color>"), "a <color=red>b</color>");
    EXPECT_EQ(Text::StripTags("<color=#FF0000>open"), "open");
    EXPECT_EQ(Text::StripTags("stray </color> close"), "stray </color> close");
}

}  // namespace
}  // namespace plexo::ui
