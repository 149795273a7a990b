#include "platform/rope/RopeBlueprint.h"
#include "platform/rope/SolverDef.h"

namespace plexo::rope {

SolverDef DefaultSolverDef() { return SolverDef{}; }

RopeBlueprint DefaultRopeBlueprint() {
    RopeBlueprint bp;
    const int last = bp.activeCount - 1;
    // Two particles held at each end, so the rope leaves its pin in a steady
    // direction instead of pivoting about a single point.
    bp.attachments = {
        AttachmentGroupDef{{last}, true, 0.0f},
        AttachmentGroupDef{{last - 1}, true, 0.0f},
        AttachmentGroupDef{{0}, true, 0.0f},
        AttachmentGroupDef{{1}, true, 0.0f},
    };
    return bp;
}

}  // namespace plexo::rope
