#pragma once
// The few calls every screen of the scene is laid out with: a node with its
// rect transform, an image on it, a label in it.
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/Graphic.h"

namespace plexo::engine {
class Node;
}
namespace plexo::ui {
class Image;
class Text;
}

namespace plexo::uinodes {

inline constexpr ui::Color kInk{0.18f, 0.2f, 0.28f, 1.0f};  // the labels' dark colour

engine::Node* Rect(const char* name, engine::Node* parent, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                   engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size);
// Anchored and pivoted at the parent's centre.
engine::Node* Centered(const char* name, engine::Node* parent, engine::Vec2 pos, engine::Vec2 size);
// Stretched over the whole parent.
engine::Node* FullScreen(const char* name, engine::Node* parent);
ui::Image* AddImage(engine::Node* n, std::string sprite, ui::Color color, bool raycast = true);
// A label on a centred child node of its own.
ui::Text* AddText(engine::Node* parent, const char* name, engine::Vec2 pos, engine::Vec2 size, std::string text,
                  float fontSize, ui::Color color = kInk);

}  // namespace plexo::uinodes
