#pragma once
// A rope: the game's side of one rope actor in the solver — its pins, colours,
// rest length under the player's pulling, the over-stretch release, the
// collection (which pin flies where, what is collected with it) and the key.
#include <cstdint>

#include "game/Color4.h"
#include "platform/engine/Behaviour.h"

namespace plexo {

class Pin;
class KeyPadlock;
namespace rope {
class Solver;
class Rope;
}  // namespace rope
class SolverBindings;

class Vora : public engine::Behaviour {
public:
    // Held-rope thresholds (board units) and the hold time (seconds) after
    // which an over-long rope lets go.
    static constexpr float kMinHeldRest = 2.2f;
    static constexpr float kWarnLength = 3.7f;
    static constexpr float kLetGoLength = 4.6f;
    static constexpr float kSnapLength = 5.5f;
    static constexpr float kHoldGrace = 0.35f;
    static constexpr float kMinRest = 2.0f;

    std::int32_t _id = 0;
    std::int32_t Id() const { return _id; }
    void Id(std::int32_t v) { _id = v; }

    Pin* Pin_start = nullptr;  // pin at the rope's point 24
    Pin* Pin_end = nullptr;    // pin at the rope's point 0
    rope::Solver* solver = nullptr;
    SolverBindings* bindings = nullptr;
    int actor = -1;  // the solver's rope index (= Id)
    rope::Rope* Actor() const;

    Color4 color, warningColor;
    Color4 rendererColor;  // what the renderer shows
    int colorIndex = -1;   // which of the 12 colour pairs it wears
    bool isSetup = false;
    bool isFree = true;
    bool isStuck = false;
    bool isCompleted = false;
    bool isCut = false;
    bool hasKey = false;
    KeyPadlock* key = nullptr;
    bool pick = false;
    float previousLength = 0;
    float time = 0;
    // The length changer's cursor.
    float cursorMu = 0.5f;
    bool cursorForward = true;

    bool isPick() const { return pick; }
    void isPick(bool v) {
        pick = v;
        if (!v) time = 0;
    }

    void ConfigNode(engine::Vec3 startPos, engine::Vec3 endPos, std::int32_t id);
    void SetupColor(Color4 col, Color4 warningCol);
    void ChangeMeshColor(Color4 col) { rendererColor = col; }
    bool CheckPinId(std::int32_t pinId) const;
    engine::Vec3 GetCenterPoint() const;
    void PickVora();
    void UnPick();
    void UnPickVora();
    void SetLength(float length);
    void CutVora(int element);
    void CollectVora(bool notCollectOther);
    void ChangeLength();
    void SetPinCollect();
    void OnCollectVora();
    void OnCollectCutVora();

    void FixedUpdate() override;
    void CheckLength(bool isUnpick);

    float RestLength() const;
    float CurrentLength() const;

    void OnDisable() override;
    bool shown() const { return node()->activeSelf(); }

private:
    void TensionStep(float dt);
    engine::Routine LengthRecovery();
    engine::Routine Retraction(float T);
};

}  // namespace plexo
