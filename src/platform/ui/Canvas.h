#pragma once
// Root of a UI tree. Its rectangle is the screen in canvas units: the screen
// in pixels divided by the scale factor, which follows the reference width,
// the reference height or a blend of both (matchWidthOrHeight 0 = width, 1 = height).
#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class Canvas : public engine::Behaviour {
public:
    Canvas();
    ~Canvas() override;

    engine::Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;  // canvases with a higher order draw (and are hit) above

    float scaleFactor() const;
    engine::Vec2 size() const;  // in canvas units
    engine::Vec2 ScreenToCanvas(engine::Vec2 screenPixels) const;
    engine::Vec2 CanvasToScreen(engine::Vec2 canvasPoint) const;
};

}  // namespace plexo::ui
