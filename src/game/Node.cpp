#include "game/Node.h"

#include "game/BoardMath.h"
#include "game/GlobalValues.h"

namespace plexo {

Node::Node() {
    hightlight.name = "hightlight";
    hightlight.parent = this;
    hightlight.SetActive(false);
    nodeEffect.name = "nodeEffect";
    nodeEffect.parent = this;
    nodeEffect.SetActive(false);
}

void Node::ConfigNode(std::int32_t x, std::int32_t y) {
    X = x;
    Y = y;
    isLocked = false;
    isFilled = false;
    name = "Node_" + std::to_string(x) + "_" + std::to_string(y);
    localPosition = SlotPosition(x, y, GlobalValues::x_offset, GlobalValues::y_offset);
    SetActive(true);
}

void Node::SetLockedSlot(NodeSprite sprite) {
    isLocked = true;
    nodeSprite = sprite;
}

void Node::ResetNode() {
    isFilled = false;
    hightlight.SetActive(false);
    if (nodeEffect.activeSelf()) nodeEffect.SetActive(false);
}

void Node::RemoveNode(NodeSprite sprite) {
    nodeSprite = sprite;
    isLocked = false;
    isFilled = false;
    hightlight.SetActive(false);
    nodeEffect.SetActive(false);
    SetActive(false);
}

}  // namespace plexo
