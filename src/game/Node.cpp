/*
 * Takes a board slot out of the hidden pool onto the grid and back again, with the fill and lock
 * marks that decide whether a pin may land there.
 */
#include "game/Node.h"

#include "game/BoardMath.h"
#include "game/GlobalValues.h"

namespace plexo {

void Node::ConfigNode(std::int32_t x, std::int32_t y) {
    X = x;
    Y = y;
    isLocked = false;
    isFilled = false;
    node()->name = "Node_" + std::to_string(x) + "_" + std::to_string(y);
    node()->localPosition = SlotPosition(x, y, GlobalValues::x_offset, GlobalValues::y_offset);
    node()->SetActive(true);
}

void Node::SetLockedSlot(NodeSprite sprite) {
    isLocked = true;
    nodeSprite = sprite;
}

// Leaves isLocked alone, so a slot blocked by a column or by the level stays blocked.
void Node::ResetNode() {
    isFilled = false;
    Show(hightlight, false);
    if (nodeEffect && nodeEffect->activeSelf()) nodeEffect->SetActive(false);
}

void Node::RemoveNode(NodeSprite sprite) {
    nodeSprite = sprite;
    isLocked = false;
    isFilled = false;
    Show(hightlight, false);
    Show(nodeEffect, false);
    node()->SetActive(false);
}

}  // namespace plexo
