#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace plexo::ui {
namespace {

bool IsUnder(const engine::Node* n, const engine::Node* root) {
    for (; n; n = n->parent())
        if (n == root) return true;
    return false;
}

// How far the content may still move along one axis: its position x, its
// length w against the viewport's vx, vw. Returns the correction that puts
// it back.
float AxisCorrection(float x, float w, float vx, float vw) {
    if (w <= vw) {
        // No larger than the window: it stays inside it.
        if (x < vx) return vx - x;
        if (x + w > vx + vw) return vx + vw - (x + w);
        return 0.0f;
    }
    if (x > vx) return vx - x;                      // a gap at the start
    if (x + w < vx + vw) return vx + vw - (x + w);  // a gap at the end
    return 0.0f;
}

float Normalized(float x, float w, float vx, float vw) {
    const float span = w - vw;
    if (span <= 0.0f) return 0.0f;
    return std::clamp((vx - x) / span, 0.0f, 1.0f);
}

// Moves the content's anchored coordinate so it sits at normalized position
// value (0: its start at the viewport's start, 1: its end at the viewport's
// end). False, and nothing moved, when the content is no longer than the
// viewport.
bool ShiftTo(float value, float x, float w, float vx, float vw, float& anchored) {
    const float span = w - vw;
    if (span <= 0.0f) return false;
    anchored += vx - std::clamp(value, 0.0f, 1.0f) * span - x;
    return true;
}

}  // namespace

RectTransform* ScrollView::Viewport() const {
    if (viewport) return viewport;
    return node() ? node()->GetBehaviour<RectTransform>() : nullptr;
}

engine::Vec2 ScrollView::ToCanvas(engine::Vec2 p) const {
    const Canvas* c = node() ? node()->GetBehaviourInParent<Canvas>() : nullptr;
    return c ? c->ScreenToCanvas(p) : p;
}

void ScrollView::MoveContent(engine::Vec2 delta) {
    if (!content) return;
    if (!horizontal) delta.x = 0.0f;
    if (!vertical) delta.y = 0.0f;
    content->anchoredPosition = content->anchoredPosition + delta;
}

float ScrollView::horizontalNormalizedPosition() const {
    const RectTransform* vp = Viewport();
    if (!content || !vp) return 0.0f;
    const Rect c = content->WorldRect(), v = vp->WorldRect();
    return Normalized(c.x, c.width, v.x, v.width);
}

void ScrollView::horizontalNormalizedPosition(float value) {
    const RectTransform* vp = Viewport();
    if (!content || !vp) return;
    const Rect c = content->WorldRect(), v = vp->WorldRect();
    if (ShiftTo(value, c.x, c.width, v.x, v.width, content->anchoredPosition.x)) velocity.x = 0.0f;
}

float ScrollView::verticalNormalizedPosition() const {
    const RectTransform* vp = Viewport();
    if (!content || !vp) return 0.0f;
    const Rect c = content->WorldRect(), v = vp->WorldRect();
    return Normalized(c.y, c.height, v.y, v.height);
}

void ScrollView::verticalNormalizedPosition(float value) {
    const RectTransform* vp = Viewport();
    if (!content || !vp) return;
    const Rect c = content->WorldRect(), v = vp->WorldRect();
    if (ShiftTo(value, c.y, c.height, v.y, v.height, content->anchoredPosition.y)) velocity.y = 0.0f;
}

void ScrollView::Clamp() {
    const RectTransform* vp = Viewport();
    if (!content || !vp) return;
    const Rect c = content->WorldRect(), v = vp->WorldRect();
    const engine::Vec2 fix{horizontal ? AxisCorrection(c.x, c.width, v.x, v.width) : 0.0f,
                           vertical ? AxisCorrection(c.y, c.height, v.y, v.height) : 0.0f};
    content->anchoredPosition = content->anchoredPosition + fix;
    // A glide stops at the end it runs into.
    if (fix.x != 0.0f) velocity.x = 0.0f;
    if (fix.y != 0.0f) velocity.y = 0.0f;
}

void ScrollView::BeginDrag(engine::Vec2 screenPoint) {
    pressed_ = true;
    dragging_ = false;
    pressAt_ = last_ = ToCanvas(screenPoint);
    lastDelta_ = {};
    velocity = {};
}

void ScrollView::Drag(engine::Vec2 screenPoint) {
    if (!pressed_) return;
    const engine::Vec2 p = ToCanvas(screenPoint);
    if (!dragging_) {
        const engine::Vec2 d = p - pressAt_;
        const float moved = std::max(horizontal ? std::fabs(d.x) : 0.0f, vertical ? std::fabs(d.y) : 0.0f);
        if (moved < dragThreshold) return;
        // Now a drag: the press no longer clicks the button it began on.
        dragging_ = true;
        EventSystem::CancelPress();
    }
    lastDelta_ = p - last_;
    last_ = p;
    MoveContent(lastDelta_);
    Clamp();
}

void ScrollView::EndDrag() {
    if (dragging_ && inertia && lastDt_ > 0.0f) {
        velocity = lastDelta_ * (1.0f / lastDt_);
        if (!horizontal) velocity.x = 0.0f;
        if (!vertical) velocity.y = 0.0f;
    }
    pressed_ = dragging_ = false;
}

void ScrollView::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    const engine::Vec3 m = engine::Input::mousePosition();
    const engine::Vec2 p{m.x, m.y};
    if (engine::Input::GetMouseButtonDown(0)) {
        // Only a press that lands on this view (not on a popup over it) scrolls.
        const Graphic* hit = EventSystem::Raycast(p);
        if (hit && IsUnder(hit->node(), node())) BeginDrag(p);
    } else if (pressed_ && engine::Input::GetMouseButton(0)) {
        lastDt_ = dt;
        Drag(p);
    }
    if (pressed_ && engine::Input::GetMouseButtonUp(0)) EndDrag();
    if (pressed_ || !inertia || (velocity.x == 0.0f && velocity.y == 0.0f) || dt <= 0.0f) return;
    MoveContent(velocity * dt);
    velocity = velocity * std::pow(decelerationRate, dt);
    Clamp();
    if (std::fabs(velocity.x) < 1.0f) velocity.x = 0.0f;
    if (std::fabs(velocity.y) < 1.0f) velocity.y = 0.0f;
}

void ScrollView::OnDisable() {
    pressed_ = dragging_ = false;
    velocity = {};
}

}  // namespace plexo::ui
