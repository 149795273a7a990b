// The UI tree read into draw items; only in builds that carry the game's UI.
#if defined(PLEXO_APP_HAS_UI)
#include <gtest/gtest.h>

#include "app/ui/UiReader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace plexo::app {
namespace {

using engine::Node;
using engine::Vec2;

class UiReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        engine::Screen::SetSize(1080, 1920);
        canvas = Node::Create("Canvas");
        canvas->AddBehaviour<ui::Canvas>();
    }
    void TearDown() override { engine::ResetRegistry::ResetAll(); }

    // Bottom-left anchored, bottom-left pivot: pos is the rect's corner in canvas units.
    static Node* Box(const char* name, Node* parent, Vec2 pos, Vec2 size, const char* sprite) {
        Node* n = Node::Create(name, parent);
        auto* rt = n->AddBehaviour<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        n->AddBehaviour<ui::Image>()->sprite = sprite;
        return n;
    }
    const UiItem* Find(const UiDraw& d, float x, float w) {
        for (const UiItem& it : d.items)
            if (std::abs(it.x - x) < 0.5f && std::abs(it.w - w) < 0.5f) return &it;
        return nullptr;
    }
    Node* canvas = nullptr;
};

TEST_F(UiReaderTest, AMaskClipsItsBranchInsideAnyMaskAboveIt) {
    Node* outer = Box("Outer", canvas, {100, 100}, {600, 400}, "panel");
    outer->AddBehaviour<ui::RectMask>();
    Node* inner = Box("Inner", outer, {300, 0}, {500, 200}, "panel");  // reaches past the outer mask
    inner->AddBehaviour<ui::RectMask>();
    Box("Card", inner, {0, 0}, {900, 100}, "badge");
    Box("Beside", canvas, {800, 100}, {100, 100}, "badge");
    UiDraw d;
    ReadUi(1080, 1920, &d);
    const UiItem* o = Find(d, 100, 600);
    const UiItem* card = Find(d, 400, 900);
    const UiItem* beside = Find(d, 800, 100);
    ASSERT_TRUE(o && card && beside);
    EXPECT_LT(o->clipW, 0);  // a mask does not clip its own picture
    EXPECT_LT(beside->clipW, 0);
    // The card is cut to inner's rect within outer's: x 400..700 (outer ends
    // at 700), y from the top: inner spans 1920-300 .. 1920-100.
    EXPECT_NEAR(card->clipX, 400, 0.5);
    EXPECT_NEAR(card->clipW, 300, 0.5);
    EXPECT_NEAR(card->clipY, 1620, 0.5);
    EXPECT_NEAR(card->clipH, 200, 0.5);
}

TEST_F(UiReaderTest, ASwitchSaysOnOrOffInWordsByItsKnobAndByItsColour) {
    Box("On", canvas, {100, 100}, {150, 60}, "toggle_on");
    Box("Off", canvas, {400, 100}, {150, 60}, "toggle_off");
    UiDraw d;
    ReadUi(1080, 1920, &d);
    struct Seen {
        const UiItem* track = nullptr;
        const UiItem* knob = nullptr;
        const UiItem* word = nullptr;
    };
    auto seen = [&](float x) {
        Seen s;
        for (const UiItem& it : d.items) {
            if (it.x + 0.5f < x || it.x > x + 150.5f) continue;
            if (it.kind == UiKind::Text) s.word = &it;
            else if (!it.tag.empty()) s.track = &it;
            else if (it.kind == UiKind::Panel && it.w < 60) s.knob = &it;
        }
        return s;
    };
    const Seen on = seen(100), off = seen(400);
    ASSERT_TRUE(on.track && on.knob && on.word && off.track && off.knob && off.word);
    EXPECT_EQ(on.word->text, "ON");
    EXPECT_EQ(off.word->text, "OFF");
    // The knob at the right end when on, the left when off; the word beside it.
    EXPECT_GT(on.knob->x - 100, 75.0f);
    EXPECT_LT(off.knob->x - 400, 15.0f);
    EXPECT_LT(on.word->x + on.word->w, on.knob->x + 1);
    EXPECT_GT(off.word->x + 1, off.knob->x + off.knob->w);
    // Green against grey, and apart even in brightness alone.
    EXPECT_GT(on.track->color.g - on.track->color.r, 0.2f);
    EXPECT_LT(std::abs(off.track->color.g - off.track->color.r), 0.1f);
}

TEST_F(UiReaderTest, TheMapFadeEndsClearInTheBackdropsOwnColour) {
    Node* sky = Box("Sky", canvas, {0, 0}, {1080, 1920}, "home_bg");
    sky->GetBehaviour<ui::Image>()->color = {0.55f, 0.78f, 0.95f, 1};
    Node* fade = Box("Fade", canvas, {0, 1400}, {1080, 520}, "map_fade");
    fade->GetBehaviour<ui::Image>()->color = {0.55f, 0.78f, 0.95f, 1};
    UiDraw d;
    ReadUi(1080, 1920, &d);
    const UiItem* backdrop = nullptr;
    const UiItem* clear = nullptr;
    for (const UiItem& it : d.items) {
        if (it.tag == "backdrop") backdrop = &it;
        if (it.tag == "map_fade") clear = &it;
    }
    ASSERT_TRUE(backdrop && clear);
    ASSERT_EQ(backdrop->gradient, UiItem::Gradient::Vertical);
    // The backdrop deepens upwards.
    EXPECT_LT(backdrop->color.r + backdrop->color.g, backdrop->color2.r + backdrop->color2.g - 0.3f);
    // Where the fade ends it is clear, and of the backdrop's colour there, so
    // it never shows as a band; where it starts it is opaque.
    EXPECT_EQ(clear->gradient, UiItem::Gradient::Vertical);
    EXPECT_FLOAT_EQ(clear->color2.a, 0.0f);
    EXPECT_FLOAT_EQ(clear->color.a, 1.0f);
    const float k = (clear->y + clear->h) / 1920.0f;
    EXPECT_NEAR(clear->color2.g, backdrop->color.g + (backdrop->color2.g - backdrop->color.g) * k, 0.01f);
    EXPECT_NEAR(clear->color2.b, backdrop->color.b + (backdrop->color2.b - backdrop->color.b) * k, 0.01f);
}

}  // namespace
}  // namespace plexo::app
#endif
