#pragma once
// The board of slots: pooled slot objects, the grid of the current level, and
// the questions asked while a pin is dragged and dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/Node.h"
#include "platform/engine/Behaviour.h"

namespace plexo {

class NodeManager : public engine::Behaviour {
public:
    static constexpr int kInitialPool = 80;  // the largest board, 8 x 10

    engine::Node* nodeParent = nullptr;  // parent of the slot objects (the board node when unset)
    std::vector<Node*> nodePool;
    std::vector<Node*> nodes;  // [column * Y_max + row]
    std::int32_t X_max = 0, Y_max = 0;
    float x_offset = 0, y_offset = 0;
    // Camera field of view is set through this (the rope manager's camera).
    std::function<void(std::int32_t mapId)> setupCamera;

    void InitNodes();
    Node* GetNode();
    void CreateBoard();
    void ResetBoard();
    void ConfigMap(std::int32_t id);
    void SetLockedSlots();
    void FillNode(engine::Vec3 p, bool isFilled);
    void SetColumnSlot(engine::Vec3 p);
    Node* GetNode(engine::Vec3 p);          // free and unblocked, else none
    Node* GetTutorialNode(engine::Vec3 p);  // any slot on the board, else none
    void ResetNodes();
    void Shuffle();

    Node* At(std::int32_t x, std::int32_t y) const;
    Node* SlotAt(engine::Vec3 p) const;  // the slot under p on the board, whatever its marks

    // Local position of the slot under p on the board, in world space.
    engine::Vec3 BoardToWorld(engine::Vec3 local) const { return node()->TransformPoint(local); }

private:
    Node* MakeSlot();
};

}  // namespace plexo
