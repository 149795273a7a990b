/*
 * Builds the grid of slots for a level from a pool and maps positions to slots. CreateBoard sizes
 * the grid from the map id and publishes the offsets through GlobalValues, which ConfigNode reads
 * to place the slots. Position queries go through SlotAt and then At, so a point off the board
 * gives null.
 */
#include "game/NodeManager.h"

#include "game/BoardMath.h"
#include <cmath>
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "platform/engine/Tween.h"

namespace plexo {

Node* NodeManager::MakeSlot() {
    engine::Node* n = engine::Node::Create("Node", nodeParent ? nodeParent : node());
    Node* slot = n->AddBehaviour<Node>();
    slot->hightlight = engine::Node::Create("hightlight", n);
    slot->hightlight->SetActive(false);
    slot->nodeEffect = engine::Node::Create("nodeEffect", n);
    slot->nodeEffect->SetActive(false);
    n->SetActive(false);
    nodePool.push_back(slot);
    return slot;
}

void NodeManager::InitNodes() {
    for (Node* n : nodePool) engine::Destroy(n->node());
    nodePool.clear();
    nodes.clear();
    for (int i = 0; i < kInitialPool; ++i) MakeSlot();
}

// An inactive slot counts as free. The caller must activate what it gets, as ConfigNode does,
// before asking again, or the same slot is handed out twice.
Node* NodeManager::GetNode() {
    for (Node* n : nodePool)
        if (!n->node()->activeSelf()) return n;
    return MakeSlot();
}

void NodeManager::CreateBoard() {
    // Hides the old slots first, which returns them to the pool for the loop below.
    ResetBoard();
    ConfigMap(LevelManager::levelData->saveData.MapId);
    nodes.assign(static_cast<std::size_t>(X_max * Y_max), nullptr);
    for (std::int32_t y = 0; y < Y_max; ++y)
        for (std::int32_t x = 0; x < X_max; ++x) {
            Node* n = GetNode();
            n->ConfigNode(x, y);
            nodes[static_cast<std::size_t>(x * Y_max + y)] = n;
        }
}

void NodeManager::ResetBoard() {
    for (Node* n : nodes)
        if (n) n->RemoveNode(NodeSprite::Normal);
}

void NodeManager::ConfigMap(std::int32_t id) {
    X_max = BoardColumns(id);
    Y_max = BoardRows(id);
    x_offset = (X_max - 1) / 2.0f;
    y_offset = (Y_max - 1) / 2.0f;
    GlobalValues::x_offset = x_offset;
    GlobalValues::y_offset = y_offset;
    if (setupCamera) setupCamera(id);
}

void NodeManager::SetLockedSlots() {
    for (const auto& l : LevelManager::levelData->saveData.lockSlotsData) {
        // Index runs along the rows from the highest y downwards: on a 4 x 6 board, 5 gives column
        // 5 % 4 = 1 and row 6 - 1 - 5 / 4 = 4.
        std::int32_t a = l.Index;
        if (a < 0 || X_max <= 0) continue;
        Node* n = At(a % X_max, Y_max - 1 - a / X_max);
        // Slots already marked by a pin or a column are skipped, so those marks have to be set
        // before this runs.
        if (n && !n->isLocked && !n->isFilled) n->SetLockedSlot(NodeSprite::Blocked);
    }
}

Node* NodeManager::At(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= X_max || y >= Y_max) return nullptr;
    return nodes[static_cast<std::size_t>(x * Y_max + y)];
}

Node* NodeManager::SlotAt(engine::Vec3 p) const {
    // NaN, infinite and huge coordinates are turned away before they become integer slot
    // coordinates.
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || std::fabs(p.x) > 1e6f || std::fabs(p.z) > 1e6f) return nullptr;
    SlotCoord s = SlotUnder(p, x_offset, y_offset);
    return At(s.x, s.y);
}

void NodeManager::FillNode(engine::Vec3 p, bool isFilled) {
    if (Node* n = SlotAt(p)) n->isFilled = isFilled;
}

void NodeManager::SetColumnSlot(engine::Vec3 p) {
    if (Node* n = SlotAt(p)) n->isLocked = true;
}

Node* NodeManager::GetNode(engine::Vec3 p) {
    Node* n = SlotAt(p);
    return n && !n->isFilled && !n->isLocked ? n : nullptr;
}

Node* NodeManager::GetTutorialNode(engine::Vec3 p) { return SlotAt(p); }

void NodeManager::ResetNodes() {
    for (Node* n : nodes)
        if (n) n->ResetNode();
}

void NodeManager::Shuffle() {
    engine::Vec3 e = node()->localEulerAngles();
    engine::Tweens::LocalRotate(node(), {e.x, e.y, e.z + 180.0f}, 1.0f);
}

}  // namespace plexo
