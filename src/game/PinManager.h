#pragma once
// The pins of the current level: creation from the level record, look-up by
// position, and the pins' part of the shuffle.
#include <string>
#include <vector>

#include "game/Pin.h"
#include "platform/engine/Behaviour.h"

namespace plexo {

class SolverBindings;

// The locked pins' look: element 0 of each list.
struct PinMesh {
    std::vector<std::string> pinMeshes{"PinLocked"};
    std::vector<std::string> distanceFields{"PinLockedField"};
    std::vector<std::string> pinMaterials{"PinLockedMaterial"};
    const std::string& GetPinMesh() const { return pinMeshes[0]; }
    const std::string& GetDistanceField() const { return distanceFields[0]; }
    const std::string& GetPinMaterial() const { return pinMaterials[0]; }
};

class PinManager : public engine::Behaviour {
public:
    static constexpr engine::Vec3 kPlaneRest{0.0f, -0.12f, 0.0f};  // the board plane's place under the pins

    std::vector<Pin*> pins;
    engine::Node* pinParent = nullptr;  // parent of every pin; turned over by the shuffle
    engine::Node* planeTr = nullptr;    // the board plane under the pins
    PinMesh pinMeshManager;
    SolverBindings* bindings = nullptr;  // pins are colliders the ropes wrap around, and attachment targets

    void Config();
    void CreatePins();
    Pin* GetPin(engine::Vec3 p);
    void ResetPin();
    void Shuffle();
    Pin* PinById(std::int32_t id) const;
    void DestroyPins();
    // The pins go, and the pins' parent and the plane are back at rest (a
    // shuffle cut short leaves them turned or moved away).
    void ClearBoard();
};

}  // namespace plexo
