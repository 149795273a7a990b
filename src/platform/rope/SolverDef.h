#pragma once
// Solver-wide settings, each with its unit. Every default lives in DefaultSolverDef().
#include "platform/rope/Types.h"

namespace plexo::rope {

struct SolverDef {
    int substeps = 16;                 // substeps per Step, one constraint pass each
    Vec3 gravity{0.0f, -9.81f, 0.0f};  // units/s², solver space
    float damping = 1.0f;              // velocity damping (air drag), 1/s
    // A rope sleeps once the mass-normalised kinetic energy of each of its
    // particles (½·v², units²/s²) stays below this for `sleepSteps` steps.
    float sleepThreshold = 0.005f;
    int sleepSteps = 10;
    float contactMargin = 0.02f;       // extra broadphase reach beyond the motion of a step, units
    // Contacts closer than this are reported, units; at most contactMargin
    // (every pair that close is a candidate, so the lists are complete).
    float reportDistance = 0.02f;
    // Particles of one rope that are this many elements apart or fewer never
    // collide (nor ones closer along the rope than their two radii).
    int selfCollisionSkip = 3;
    // Over-relaxation of the element constraints, dimensionless: 1 = plain
    // projection; up to about 1.2 tightens hanging ropes, beyond that it rings.
    float relaxation = 1.0f;
    // Share of an element's correction carried into the next substep,
    // dimensionless (0 = off). A loaded rope then holds its length as if it had
    // many more passes; too close to 1 and it rings.
    float warmStart = 0.0f;
    float maxSpeed = 50.0f;            // particle speed clamp, units/s
    int reserveRopes = 24;             // storage reserved up front (ropes of 37 slots)
    int reserveColliders = 64;
};

SolverDef DefaultSolverDef();

}  // namespace plexo::rope
