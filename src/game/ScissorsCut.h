#pragma once
// The scissors model: flies in along a curve to the cut point and snaps shut.
#include "platform/engine/Behaviour.h"

namespace plexo {

class ScissorsCut : public engine::Behaviour {
public:
    static constexpr float kFlightTime = 1.0f;
    engine::Vec3 start, bending, target;
    float t = 0;

    void CutVora(engine::Vec2 voraPos);
    static engine::Vec3 GetBendingPoint(engine::Vec3 start, engine::Vec3 target);
    static engine::Vec3 GetPoint(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, float t);

private:
    engine::Routine Flight();
};

}  // namespace plexo
