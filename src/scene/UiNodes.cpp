/*
 * Builds interface nodes in code, each with its rect transform in place before any graphic is
 * added. Centered and FullScreen only choose anchors and pivot for Rect, and AddText goes through
 * Centered, so every node made here comes from Rect. AddImage makes no node: it puts the image on
 * the one it is given.
 */
#include "scene/UiNodes.h"

#include "platform/engine/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace plexo::uinodes {

using engine::Node;
using engine::Vec2;

Node* Rect(const char* name, Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    Node* n = Node::Create(name, parent);
    auto* rt = n->AddBehaviour<ui::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return n;
}

Node* Centered(const char* name, Node* parent, Vec2 pos, Vec2 size) {
    return Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

// The anchors already span the parent from corner to corner, so position and size stay empty and
// add no offset.
Node* FullScreen(const char* name, Node* parent) { return Rect(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}); }

ui::Image* AddImage(Node* n, std::string sprite, ui::Color color, bool raycast) {
    auto* img = n->AddBehaviour<ui::Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    img->raycastTarget = raycast;
    return img;
}

ui::Text* AddText(Node* parent, const char* name, Vec2 pos, Vec2 size, std::string text, float fontSize,
                  ui::Color color) {
    Node* n = Centered(name, parent, pos, size);
    auto* t = n->AddBehaviour<ui::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

}  // namespace plexo::uinodes
