#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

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
    engine::Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    const engine::Vec2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                               aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
    if (const engine::Node* n = node()) {
        size.x *= n->localScale.x;
        size.y *= n->localScale.y;
    }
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
    if (auto* c = n->GetBehaviour<Canvas>()) {
        engine::Vec2 s = c->size();
        return {0.0f, 0.0f, s.x, s.y};
    }
    return LocalRect(WorldRectOf(n->parent()));
}

Canvas* RectTransform::canvas() const { return node() ? node()->GetBehaviourInParent<Canvas>() : nullptr; }

}  // namespace plexo::ui
