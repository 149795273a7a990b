/*
 * Converts between screen pixels and canvas units with one scale factor, worked out afresh on each
 * call, so a changed screen size takes effect at once.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/ui/EventSystem.h"

namespace plexo::ui {

Canvas::Canvas() { EventSystem::Canvases().push_back(this); }

Canvas::~Canvas() { std::erase(EventSystem::Canvases(), this); }

float Canvas::scaleFactor() const {
    // At least 1, so the logarithms below stay finite for an empty screen.
    const float w = static_cast<float>(std::max(1, engine::Screen::width()));
    const float h = static_cast<float>(std::max(1, engine::Screen::height()));
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    // Blend in log space so that doubling either side counts the same.
    const float logW = std::log2(w / referenceResolution.x);
    const float logH = std::log2(h / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With twice the reference width, half its height and m = 0.5, the logs 1 and -1 blend to 0
    // and the scale is 1; a plain average would give 1.25.
    return std::exp2(logW + (logH - logW) * m);
}

engine::Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(engine::Screen::width()) / s, static_cast<float>(engine::Screen::height()) / s};
}

engine::Vec2 Canvas::ScreenToCanvas(engine::Vec2 p) const {
    const float s = scaleFactor();
    return {p.x / s, p.y / s};
}

engine::Vec2 Canvas::CanvasToScreen(engine::Vec2 p) const {
    const float s = scaleFactor();
    return {p.x * s, p.y * s};
}

}  // namespace plexo::ui
