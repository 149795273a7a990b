#pragma once
// One slot of the board (a behaviour on the slot's engine node).
#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace plexo {

// Sprites a slot can show (the board's nodeSprites).
enum class NodeSprite : std::int32_t { Normal = 0, Blocked = 1 };

class Node : public engine::Behaviour {
public:
    std::int32_t X = 0, Y = 0;
    bool isFilled = false;  // a pin stands here
    bool isLocked = false;  // blocked by a column or by the level
    NodeSprite nodeSprite = NodeSprite::Normal;
    engine::Node* hightlight = nullptr;  // drop-target mark (child node)
    engine::Node* nodeEffect = nullptr;  // origin mark (child node)

    void ConfigNode(std::int32_t x, std::int32_t y);
    void SetLockedSlot(NodeSprite sprite);
    void Select() { Show(hightlight, true); }
    void UnSelect() { Show(hightlight, false); }
    void HighlightNode() { Show(nodeEffect, true); }
    void RemoveHighlight() { Show(nodeEffect, false); }
    void ResetNode();
    void RemoveNode(NodeSprite sprite);
    engine::Vec3 localPosition() const { return node()->localPosition; }

private:
    static void Show(engine::Node* n, bool on) {
        if (n) n->SetActive(on);
    }
};

}  // namespace plexo
