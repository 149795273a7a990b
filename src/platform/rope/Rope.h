#pragma once
// One rope actor: 37 consecutive solver slots (actor particle i <-> slot
// FirstSlot() + i), its structural elements in order along the rope, its
// attachments, its length cursor and its sleep state. Particle data itself
// lives in the solver's flat arrays; a Rope only keeps its topology.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/rope/RopeBlueprint.h"
#include "platform/rope/Types.h"

namespace plexo::rope {

class Solver;

// A structural element joins two particles, given as solver slots.
struct Element {
    std::int32_t a = 0;
    std::int32_t b = 0;
    float restLength = 0.0f;  // units
};

class Rope {
public:
    static constexpr int kSlots = RopeBlueprint::kSlotsPerRope;
    static constexpr int kMiddle = 13;  // actor particle the cursor never reels in

    Rope(const Rope&) = delete;
    Rope& operator=(const Rope&) = delete;

    // Position in the solver's rope list; slots are [FirstSlot(), FirstSlot() + 37).
    int Index() const { return index_; }
    int FirstSlot() const { return index_ * kSlots; }
    int Slot(int actorIndex) const { return FirstSlot() + actorIndex; }
    int ActorIndex(int slot) const { return slot - FirstSlot(); }
    static int RopeIndexOfSlot(int slot) { return slot / kSlots; }

    const RopeBlueprint& Blueprint() const { return blueprint_; }
    int ActiveCount() const;
    bool IsActive(int actorIndex) const;

    // Elements in order from the first particle to the last; after a tear the
    // list still runs end to end, with one break where the rope was torn.
    std::span<const Element> Elements() const { return elements_; }
    int ElementCount() const { return static_cast<int>(elements_.size()); }
    // Sum of the elements' rest lengths, units.
    float RestLength() const;
    // Length along the particles as they lie now, solver space, units.
    float CurrentLength() const;
    // Element spacing the rope was made with; the cursor spools one spare in
    // when its element grows past 1.5 of it and one out below 0.5 of it.
    float NominalSpacing() const { return spacing_; }

    // Particle data by actor index (0 … 36), solver space; other indices read
    // as nothing and ignore writes.
    Vec3 Position(int actorIndex) const;
    Vec3 WorldPosition(int actorIndex) const;
    void SetPosition(int actorIndex, Vec3 p);  // places it at rest there; wakes the rope
    std::int32_t Filter(int actorIndex) const;
    void SetFilter(int actorIndex, std::int32_t filter);
    // Filter given to spares as the cursor or a tear brings them in.
    void SetSpareFilter(std::int32_t filter) { spareFilter_ = filter; }
    std::int32_t SpareFilter() const { return spareFilter_; }

    // Length cursor. position: 0 = the first particle, 1 = the last, along the
    // rest length. forward: spooled particles appear towards the last particle.
    void SetCursor(float position, bool forward);
    float CursorPosition() const { return cursorMu_; }
    bool CursorForward() const { return cursorForward_; }
    // Sets the rest length (clamped at >= 0), spooling spares in or out at the
    // cursor; when no spare is left every element stretches evenly instead.
    // Held particles, the chain's ends and actor particle 13 are never reeled in.
    void ChangeLength(float newRestLength);

    // Attachments: group g of the blueprint follows target t. The particles'
    // offsets in the target's space are taken at the moment of the call.
    int AttachmentCount() const { return static_cast<int>(attachments_.size()); }
    void Attach(int group, TargetId target);
    void Detach(int group);
    TargetId AttachmentTarget(int group) const;

    // Tears element e (clamped to 0 ... count - 1): its first particle is
    // duplicated from a spare so the chain splits in two. False when no spare is
    // left or the element already is a break.
    bool Tear(int element);
    // Re-derives bending and same-rope collision data from the element list.
    // Tear and ChangeLength already do it; kept for callers that edit through
    // several calls and want one rebuild at the end.
    void RebuildConstraints();
    int TearCount() const { return tears_; }

    bool IsAsleep() const { return asleep_; }
    void Wake();

private:
    friend class Solver;
    struct Attachment {
        TargetId target = kNone;
        std::vector<Vec3> offsets;  // per group particle, in target space
    };

    Rope(Solver& solver, int index, const RopeBlueprint& bp);
    int TakeSpare();                       // actor index of a free spare, or -1
    void ReleaseParticle(int actorIndex);  // back to the spares
    int CursorElement(float* along) const;
    bool RemoveNear(int element);          // merge element with a neighbour; true on success
    bool Removable(int slot) const;
    void Grow(float amount);
    void Shrink(float amount);
    void MarkDirty();

    Solver* solver_;
    int index_;
    RopeBlueprint blueprint_;
    std::vector<Element> elements_;
    std::vector<Attachment> attachments_;
    std::vector<std::uint8_t> attachedCount_;  // per actor index: groups currently holding it
    float spacing_ = 0.1f;
    float cursorMu_ = 0.0f;
    bool cursorForward_ = true;
    std::int32_t spareFilter_ = kDefaultFilter;
    int tears_ = 0;
    bool asleep_ = false;
    bool restless_ = true;   // moved enough last step to wake what it touches
    int calmSteps_ = 0;
    bool wakeRequested_ = true;
    bool placing_ = true;     // rest lengths still to be taken from the placed positions
    bool constraintsDirty_ = true;  // the solver must rebuild this rope's constraints
};

}  // namespace plexo::rope
