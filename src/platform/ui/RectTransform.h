#pragma once
// The layout of one UI element inside its parent's rectangle. The anchors are
// fractions of the parent rectangle; the element's size is the anchor box plus
// sizeDelta; its pivot (a fraction of its own size) sits at the anchor point
// plus anchoredPosition. Layout ignores scale (children are laid out in their
// parent's unscaled rectangle); a node's local scale scales what is drawn and
// hit, the node and everything under it, about the node's pivot.
#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
    engine::Vec2 min() const { return {x, y}; }
    engine::Vec2 max() const { return {x + width, y + height}; }
    engine::Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(engine::Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public engine::Behaviour {
public:
    engine::Vec2 anchorMin{0.5f, 0.5f};
    engine::Vec2 anchorMax{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 anchoredPosition;
    engine::Vec2 sizeDelta{100.0f, 100.0f};

    // Fills the parent.
    void Stretch();

    // The rectangle in the parent's space (canvas units), without scale.
    Rect LocalRect(const Rect& parentRect) const;
    // The layout rectangle in canvas units, through every parent rect transform up to the canvas.
    Rect WorldRect() const;
    // The canvas this element belongs to (nullptr outside any canvas).
    Canvas* canvas() const;

    // The layout rect of a node: its RectTransform's world rect, a canvas's
    // full rect, or its parent's rect for a plain node in between.
    static Rect WorldRectOf(const engine::Node* node);
    // The rect as drawn and hit: the layout rect with the local scale of the
    // node and of every node above it applied, each about that node's pivot.
    static Rect VisibleRectOf(const engine::Node* node);
};

}  // namespace plexo::ui
