#pragma once
// One slot of the board.
#include <cstdint>

#include "game/GameObject.h"

namespace plexo {

// Sprites a slot can show (the board's nodeSprites).
enum class NodeSprite : std::int32_t { Normal = 0, Blocked = 1 };

class Node : public GameObject {
public:
    std::int32_t X = 0, Y = 0;
    bool isFilled = false;  // a pin stands here
    bool isLocked = false;  // blocked by a column or by the level
    NodeSprite nodeSprite = NodeSprite::Normal;
    GameObject hightlight;  // drop-target mark
    GameObject nodeEffect;  // origin mark

    Node();
    void ConfigNode(std::int32_t x, std::int32_t y);
    void SetLockedSlot(NodeSprite sprite);
    void Select() { hightlight.SetActive(true); }
    void UnSelect() { hightlight.SetActive(false); }
    void HighlightNode() { nodeEffect.SetActive(true); }
    void RemoveHighlight() { nodeEffect.SetActive(false); }
    void ResetNode();
    void RemoveNode(NodeSprite sprite);
};

}  // namespace plexo
