/*
 * Turns anchors, pivots and sizes into rectangles in canvas units. The layout rectangle comes from
 * recursion up the parents until a canvas supplies the full size; the visible rectangle is that
 * result passed through the combined scales of the node and its ancestors. Nothing is cached, so a
 * change to any ancestor shows in the next call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

#include <utility>

namespace plexo::ui {

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {};
    sizeDelta = {};
}

Rect RectTransform::LocalRect(const Rect& p) const {
    const engine::Vec2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const engine::Vec2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    // For a parent 1000 wide at x 0, anchors 0 and 1, pivot 0.5, no offset and a sizeDelta of
    // -100, the width is 900, the pivot lands at 500 and the left edge at 50.
    const engine::Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    const engine::Vec2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                               aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::WorldRectOf(const engine::Node* n) {
    if (!n) return {};
    if (auto* rt = n->GetBehaviour<RectTransform>()) return rt->WorldRect();
    if (auto* c = n->GetBehaviour<Canvas>()) {
        engine::Vec2 s = c->size();
        return {0.0f, 0.0f, s.x, s.y};
    }
    // A plain node in between passes its parent's rect through.
    return WorldRectOf(n->parent());
}

Rect RectTransform::WorldRect() const {
    const engine::Node* n = node();
    if (!n) return LocalRect({});
    // A canvas on the same node overrides the anchors, so the root's rectangle is the canvas size
    // whatever its rect transform says.
    if (auto* c = n->GetBehaviour<Canvas>()) {
        engine::Vec2 s = c->size();
        return {0.0f, 0.0f, s.x, s.y};
    }
    return LocalRect(WorldRectOf(n->parent()));
}

namespace {

// x' = x * sx + ox, y' = y * sy + oy
struct Affine {
    float sx = 1, sy = 1, ox = 0, oy = 0;
};

Affine ScaleChain(const engine::Node* n) {
    if (!n) return {};
    // The ancestors' transform is built first, because this node's own scale has to apply before
    // theirs.
    Affine t = ScaleChain(n->parent());
    const auto* rt = n->GetBehaviour<RectTransform>();
    const engine::Vec3 s = n->localScale;
    if (rt && (s.x != 1.0f || s.y != 1.0f)) {
        // The pivot is taken from the unscaled layout; the outer scales reach it through t. Scale
        // 2 about a pivot at 50 gives x' = 2x - 50, so edges 0 and 100 become -50 and 150.
        const Rect r = RectTransform::WorldRectOf(n);
        const float px = r.x + rt->pivot.x * r.width, py = r.y + rt->pivot.y * r.height;
        // This node's scale about its pivot, then everything above.
        t = {t.sx * s.x, t.sy * s.y, t.sx * (px - px * s.x) + t.ox, t.sy * (py - py * s.y) + t.oy};
    }
    return t;
}

}  // namespace

Rect RectTransform::VisibleRectOf(const engine::Node* n) {
    const Rect r = WorldRectOf(n);
    const Affine t = ScaleChain(n);
    float x0 = r.x * t.sx + t.ox, x1 = (r.x + r.width) * t.sx + t.ox;
    float y0 = r.y * t.sy + t.oy, y1 = (r.y + r.height) * t.sy + t.oy;
    // A negative scale swaps the edges; reordering them keeps width and height from going
    // negative, which Contains depends on.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

Canvas* RectTransform::canvas() const { return node() ? node()->GetBehaviourInParent<Canvas>() : nullptr; }

}  // namespace plexo::ui
