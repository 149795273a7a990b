/*
 * Returns brace-initialised structs, so their member initialisers decide the defaults.
 */
#include "platform/rope/RopeBlueprint.h"
#include "platform/rope/SolverDef.h"

namespace plexo::rope {

SolverDef DefaultSolverDef() { return SolverDef{}; }

RopeBlueprint DefaultRopeBlueprint() { return RopeBlueprint{}; }

}  // namespace plexo::rope
