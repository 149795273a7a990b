#pragma once
// The rope manager: the gameplay controller of a level. Reads the pointer
// (pick, drag, drop), runs the 0.3 s collection pass, the scissors input, the
// solver's sleep switching, the board flip of the shuffle, the drop on
// time-out, the replay and the first-level tutorial. Owns the level's ropes.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/VoraColors.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "game/SolverBindings.h"
#include "platform/rope/Solver.h"

namespace plexo {

class KeyPadlock;
class Node;
class PadLock;
class Pin;
class Vora;

class VoraManager : public engine::Behaviour {
public:
    static constexpr float kCollectInterval = 0.3f;
    static constexpr float kRayLength = 10.0f;
    static constexpr float kAwakeSleepThreshold = 0.005f;
    static constexpr float kAsleepSleepThreshold = 10.0f;
    static constexpr float kSleepDelay = 1.5f;
    static constexpr float kRefusalDistance = 0.5f;  // slots; half way to the next one
    static inline const engine::Vec3 kTutorialSlot{0.5f, 0.0f, 1.5f};

    // Scene references.
    engine::Camera* mainCam = nullptr;
    engine::Node* handTut = nullptr;
    int pin_layer = 1 << 8;  // layer mask of the pins' ray-cast colliders
    VoraColors voraColors;
    PadLock* padLock = nullptr;
    KeyPadlock* key = nullptr;
    rope::Solver* solver = nullptr;
    SolverBindings* bindings = nullptr;
    rope::RopeBlueprint ropeTemplate;  // the rope template (filters set per particle at creation)
    engine::Node* solverObject = nullptr;  // the solver's space: particles live here

    std::vector<Vora*> ropes;
    Pin* select_Pin = nullptr;
    Node* select_node = nullptr;
    Node* currentNode = nullptr;
    bool isHit = false;
    bool moving = false;
    bool movingVora() const { return moving; }
    void movingVora(bool v) { moving = v; }
    engine::Vec3 currentPos;
    engine::Vec3 startCut;
    float time = 0;
    static inline bool isStart = false;
    engine::RoutineHandle deactivateRoutine;
    bool changeSleepThreshhold = false;
    // Benchmarks and checks: run the pass on the element-by-element reference.
    bool referenceCrossing = false;
    // Level builds so far (a load or a replay), for tools and checks that wait for one.
    std::uint64_t builds = 0;
    // The last drop the board refused (a blocked, filled or column slot, off
    // the board or out of the ropes' reach): the window shakes that pin back
    // into its slot. Feedback only; the rules never read it.
    struct DropRefusal {
        std::int32_t pinId = -1;
        float at = 0;         // game time of the release
        std::int32_t count = 0;  // refusals this run
    } refusal;
    static constexpr const char* kRefusedDropClip = "RefusedDrop";

    // Lets go of the solver before it is destroyed: the ropes go, the contact
    // handlers are removed. The scene calls it while every node still lives.
    void DetachSolver();

    void Config();
    void SetupCamera(std::int32_t mapId);
    void PickRopes(std::int32_t id);
    void UnPickRopes(std::int32_t id);
    // Valid until the next call (one list reused every physics step of a drag).
    const std::vector<engine::Vec3>& GetCenterPoints(std::int32_t id);
    void FindPosibleNode(engine::Vec3 p);
    void PutDownVora(std::int32_t id, engine::Vec3 p);
    // A release at p that the board would send back home, from clearly away
    // from the slot the pin came from: noted in `refusal`, with its sound.
    void NoteRefusedDrop(std::int32_t id, engine::Vec3 p);
    void PutLastVoraDown(std::int32_t id, engine::Vec3 p);
    void onPutVoraDown(std::int32_t id, Node* node);
    void UnPickPin();
    bool isCollectingVora() const;
    void TimeOut();
    void Replay();
    void Shuffle();
    void Activate();
    void Deactivate();
    void Tutorial();

    // Level build.
    void LoadDataVora();
    void LoadVoraShape();
    void LoadKey();
    void LoadColumn();

    // Colouring.
    void SetVoraColor();
    void SetVoraBunchColors(const std::vector<std::int32_t>& voraIds, Color4 col, Color4 warningCol);
    void ResetVoraColors();

    // Collection, win and stuck detection.
    void OnParticleContacts(std::span<const rope::ParticleContact> contacts);
    void OnColliderContacts(std::span<const rope::ColliderContact> contacts);
    void CollectVora();
    void CheckWin();
    bool CheckVoraStuck(const Vora& rope);
    // The same test, every element against every element (the reference the
    // fast path must agree with exactly).
    bool CheckVoraStuckAllPairs(const Vora& rope) const;
    bool CheckRopesComplete(const std::vector<std::int32_t>& voraIds, std::int32_t idCheck);
    void CollectOtherRopes(const std::vector<std::int32_t>& voraIds, std::int32_t idCheck);

    // Scissors.
    void ScreenSpaceCut(engine::Vec2 lineStart, engine::Vec2 lineEnd);
    static bool SegmentSegmentIntersection(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d);

    // Frame and physics-step work: input and the collection timer each frame;
    // the held pin each physics step; the solver on the engine's physics-step
    // hook, after every behaviour's FixedUpdate (so the ropes' tension steps).
    void Update() override;
    void FixedUpdate() override;
    void StepSolver(float dt);
    // Destroyed with the world: the rope nodes go with it, the solver is the scene's.
    void OnDestroy() override {
        ropes.clear();
        solver = nullptr;
    }

    Vora* RopeAt(std::int32_t id) const;
    Pin* PinUnderPointer(engine::Vec2 screen) const;
    // Marks the rope geometry as changed (a solver step, a tear, a level build).
    void InvalidateGeometry() { ++geometryVersion_; }
    // Rope pairs the crossing test holds an entry for (checks): only pairs whose boxes meet.
    std::size_t CrossingCacheSize() const {
        std::size_t n = 0;
        for (const auto& g : geometry_) n += g.near.size();
        return n;
    }

private:
    std::vector<engine::Vec3> centerPoints_;
    // The drop both put-down paths share; the last one also lets the solver sleep again.
    void PutDownOnSlot(std::int32_t id, engine::Vec3 p, bool last);
    engine::Routine DeactivateRoutine();
    engine::Routine GravityRoutine();
    engine::Routine HandRoutine();
    engine::Routine CutRoutine(std::int32_t id_Cut, int element_Cut);
    void DestroyRopes();
    // The level build's two ends: everything the previous board owned goes or
    // goes back to rest; the new board is handed to the solver where it stands.
    void ClearBoard();
    void PlaceBoard();
    int particleHandler_ = -1, colliderHandler_ = -1;
    engine::Vec3 baseGravity_{0.0f, -9.81f, 0.0f};  // the solver's gravity at start, pointing down

    // Fast crossing test: per-rope segments and boxes, rebuilt when the
    // geometry changes, and a cache of pair answers for the current geometry.
    struct Segment {
        float ax, az, bx, bz;
        float minX, maxX, minZ, maxZ;
    };
    struct Neighbour {
        std::uint32_t rope;
        std::int8_t crosses;  // -1 unknown, 0 apart, 1 crossing
    };
    struct RopeGeometry {
        std::vector<Segment> segments;
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        // The ropes whose boxes meet this one's, with the answers found so far
        // for the current geometry: only they can cross it, so the cache grows
        // with what can meet, not with the square of the rope count.
        std::vector<Neighbour> near;
        bool nearBuilt = false;
    };
    void RefreshGeometry();
    void FindNeighbours(std::size_t r);
    bool PairCrosses(std::size_t r, std::size_t q);
    std::vector<RopeGeometry> geometry_;
    std::uint64_t geometryVersion_ = 1;
    std::uint64_t builtVersion_ = 0;
};

}  // namespace plexo
