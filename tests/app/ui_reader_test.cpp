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

}  // namespace
}  // namespace plexo::app
#endif
