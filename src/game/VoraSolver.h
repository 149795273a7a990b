#pragma once
// What the game relies on from the rope physics. The scene binds this to the
// particle rope solver; tests and benchmarks use a kinematic stand-in.
//
// Layout: rope k occupies the 37 consecutive solver slots [37k, 37k + 37);
// actor particle i of rope k sits at slot SolverIndex(k, i). The contact
// handlers map a particle to its rope by slot / 37.
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace plexo {

class GameObject;

constexpr int kVoraSlots = 37;           // solver slots per rope
constexpr int kVoraActorParticles = 27;  // actor particles 0 and 26 at the ends, 13 in the middle

struct ParticleContact {
    int particleA = 0;  // solver slot of the first particle of body A
    int particleB = 0;  // solver slot of the first particle of body B
    float distance = 0; // negative when overlapping
};

struct ColliderContact {
    int particle = 0;        // solver slot of the first particle of body A
    int colliderFilter = 0;  // collision filter of the collider (body B)
    float distance = 0;
};

enum class ColliderShape { Capsule, Box };

class VoraSolver {
public:
    virtual ~VoraSolver() = default;

    // Rope actors, in creation order (rope k = k-th created since the last clear).
    virtual int CreateRope() = 0;
    virtual void DestroyAllRopes() = 0;
    virtual void SetRopeActive(int rope, bool active) = 0;
    virtual int SolverIndex(int rope, int actorParticle) const = 0;
    virtual int ActorParticleCount(int rope) const = 0;
    // Structural elements (pairs of solver slots) in order along the rope.
    virtual const std::vector<std::pair<int, int>>& Elements(int rope) const = 0;
    virtual float RestLength(int rope) const = 0;
    virtual float CurrentLength(int rope) const = 0;
    // Length changer: spool particles in or out at cursor position mu along
    // the rope (0 = its first particle) until the rest length is `length`.
    virtual void ChangeLength(int rope, float length, float cursorMu, bool forward) = 0;
    virtual void Tear(int rope, int element) = 0;
    virtual void RebuildConstraints(int rope) = 0;
    // Attachment 0..3: 0 and 1 hold the particles at actor particle 26's end,
    // 2 and 3 those at actor particle 0's end; they follow the target's pose.
    virtual void SetAttachment(int rope, int attachment, const GameObject* target) = 0;

    // Particles, by solver slot, in the solver object's local space.
    virtual engine::Vec3 GetPosition(int slot) const = 0;
    virtual void SetPosition(int slot, engine::Vec3 p) = 0;
    virtual int GetFilter(int slot) const = 0;

    // Colliders that follow a scene object (pins, columns, the padlock, the board plane).
    virtual int AddCollider(const GameObject* owner, ColliderShape shape, engine::Vec3 size, int filter) = 0;
    virtual void SetColliderEnabled(int collider, bool enabled) = 0;
    virtual void RemoveCollider(int collider) = 0;

    virtual engine::Vec3 GetGravity() const = 0;
    virtual void SetGravity(engine::Vec3 g) = 0;
    virtual void SetSleepThreshold(float threshold) = 0;
    virtual float GetSleepThreshold() const = 0;

    // One fixed step; ends by raising the two contact lists.
    virtual void Step(float dt) = 0;

    std::function<void(const std::vector<ParticleContact>&)> onParticleContacts;
    std::function<void(const std::vector<ColliderContact>&)> onColliderContacts;
};

}  // namespace plexo
