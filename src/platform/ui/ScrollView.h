#pragma once
// A scroll view: a content element moved inside a viewport by dragging, with
// the content kept over the viewport (clamped) and a glide after release.
// A drag that starts on a button inside the content scrolls instead of
// clicking once it has moved past dragThreshold.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

namespace plexo::ui {

class RectTransform;

class ScrollView : public engine::Behaviour {
public:
    RectTransform* viewport = nullptr;  // the visible window (unset: this node's own rect)
    RectTransform* content = nullptr;   // moved inside the viewport
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second of glide
    float dragThreshold = 20.0f;      // canvas units a press moves before it becomes a drag
    engine::Vec2 velocity;            // canvas units per second, while gliding

    // 0 shows the content's left (bottom) end, 1 its right (top) end. A
    // content no larger than the viewport reads 0.
    float horizontalNormalizedPosition() const;
    void horizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void verticalNormalizedPosition(float value);

    // Drags by hand, in screen pixels (the pointer path Update follows).
    void BeginDrag(engine::Vec2 screenPoint);
    void Drag(engine::Vec2 screenPoint);
    void EndDrag();
    bool IsDragging() const { return dragging_; }

    // Keeps the content over the viewport: no gap at either end.
    void Clamp();

    void Update() override;
    void OnDisable() override;

private:
    RectTransform* Viewport() const;
    engine::Vec2 ToCanvas(engine::Vec2 screenPoint) const;
    void MoveContent(engine::Vec2 delta);

    bool pressed_ = false;   // the pointer went down inside the viewport
    bool dragging_ = false;  // ... and has moved past the threshold
    engine::Vec2 pressAt_;   // canvas units
    engine::Vec2 last_;      // canvas units
    engine::Vec2 lastDelta_;
    float lastDt_ = 0.0f;
};

}  // namespace plexo::ui
