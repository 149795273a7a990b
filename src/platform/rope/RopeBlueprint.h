#pragma once
// The "template" a rope is made from: shared by every rope of a level, kept
// apart from each rope's own state. Every default lives in DefaultRopeBlueprint().
#include <cstdint>
#include <vector>

#include "platform/rope/Types.h"

namespace plexo::rope {

// A group of actor particles that follows one attachment target.
struct AttachmentGroupDef {
    std::vector<int> particles;  // actor particle indices
    // Kinematic: the particles take the target's motion exactly (inverse mass
    // 0 while attached). Otherwise they are pulled towards it with `compliance`.
    bool kinematic = true;
    float compliance = 0.0f;  // units/N (XPBD compliance of the pull)
};

struct RopeBlueprint {
    // Every rope owns this many consecutive solver slots; the ones not in use
    // are the spares the length cursor and tearing draw on.
    static constexpr int kSlotsPerRope = 37;

    int activeCount = 27;               // particles in use at creation (>= 3, <= kSlotsPerRope)
    float radius = 0.1f;                // particle radius, units
    float particleMass = 0.1f;          // mass of one particle, kg
    // Optional mass per actor particle, kg (missing entries take particleMass;
    // spares brought in later take particleMass, torn-off copies their source's).
    std::vector<float> masses;
    float stretchCompliance = 0.0f;     // element stretch compliance, m/N (0 = inextensible)
    bool bending = true;                // bending resistance on (off: a chain of links)
    float bendCompliance = 1e-3f;       // bending compliance, m/N; larger = floppier
    float friction = 0.3f;              // particle–particle Coulomb coefficient, dimensionless
    std::int32_t filter = kDefaultFilter;  // filter of every particle at creation and of spooled spares
    // Positions written between CreateRope and the first Step are the rope's
    // rest shape: each element's rest length becomes its length then. (A level
    // places 25 points on 27 particles; without this the rope starts stretched.)
    bool restFromPlacement = true;
    // Attachment groups in the order the game binds them: 0 and 1 hold one
    // end (actor particles 26 and 25), 2 and 3 the other (0 and 1); two per end
    // so a rope leaves its pin in a steady direction instead of pivoting.
    // (Written for activeCount 27: change both together.)
    std::vector<AttachmentGroupDef> attachments{
        AttachmentGroupDef{{26}, true, 0.0f}, AttachmentGroupDef{{25}, true, 0.0f},
        AttachmentGroupDef{{0}, true, 0.0f}, AttachmentGroupDef{{1}, true, 0.0f}};
};

// 27 active particles of radius 0.1, 10 spares, four kinematic end groups
// (the same as a default-constructed RopeBlueprint).
RopeBlueprint DefaultRopeBlueprint();

}  // namespace plexo::rope
