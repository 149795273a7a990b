/*
 * Fills a solver with a repeatable rope scene: a board plane, ropes between pairs of pins, then
 * pillars in the gaps. A seeded generator shuffles the slot indices and one cursor walks that
 * list, so pins and pillars never share a slot. Each rope's curve is computed first, then copied
 * into particles with filters and end attachments. Pillars come last because their clearance test
 * needs the points of the ropes.
 */
#include "platform/rope/TangledBoard.h"

#include <cmath>

namespace plexo::rope {

namespace {
// Inserting or reordering a draw changes the later values, and with them the scene a seed gives.
struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        // The low bits of a generator modulo a power of two repeat quickly, so eight are dropped.
        return s >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    float Unit() { return static_cast<float>(Next() & 0xFFFF) / 65535.0f; }
};
}  // namespace

std::vector<Vec3> RopePoints(Vec3 from, Vec3 to, float bulge, float lift) {
    std::vector<Vec3> pts;
    const Vec3 d = to - from;
    const Vec3 side = Vec3{-d.z, 0.0f, d.x}.Normalized();
    for (int k = 0; k < 25; ++k) {
        const float t = static_cast<float>(k) / 24.0f;
        const float s = std::sin(engine::kPi * t);
        Vec3 p = Lerp(from, to, t) + side * (bulge * s);
        // Tripling and capping the sine makes the rope climb fast, then run level: point 2 has
        // 0.78 of the lift, points 3 to 21 all of it. to.y has no effect.
        p.y = from.y + lift * std::min(1.0f, 3.0f * s);
        pts.push_back(p);
    }
    return pts;
}

Rope& AddLevelRope(Solver& solver, const RopeBlueprint& bp, const std::vector<Vec3>& points, TargetId startPin,
                   TargetId endPin) {
    Rope& rope = solver.CreateRope(bp, points);
    const int last = bp.activeCount - 1;
    // The level's points: ends lowered into their pins, the rest shifted by one.
    rope.SetPosition(0, points.front() - Vec3{0.0f, 0.1f, 0.0f});
    rope.SetPosition(last, points.back() - Vec3{0.0f, 0.1f, 0.0f});
    // Particle 1 takes points[0], straight above the lowered particle 0. The second test keeps the
    // loop from overwriting particle last.
    for (std::size_t k = 0; k + 1 < points.size() && static_cast<int>(k) + 1 < last; ++k)
        rope.SetPosition(static_cast<int>(k) + 1, points[k]);
    for (int k = 0; k <= last; ++k) {
        std::int32_t f = kBoardMidFilter;
        // The pins' mask 0x1FFF leaves out categories 0x8000 and 0x2000, so pins collide with
        // middle particles but not with the two at each end.
        if (k == 0 || k == last) f = kBoardHeadFilter;
        else if (k == 1 || k == last - 1) f = kBoardPreHeadFilter;
        rope.SetFilter(k, f);
    }
    rope.SetSpareFilter(kBoardMidFilter);
    if (rope.AttachmentCount() >= 4) {
        rope.Attach(0, startPin);
        rope.Attach(1, startPin);
        rope.Attach(2, endPin);
        rope.Attach(3, endPin);
    }
    return rope;
}

TangledBoard BuildTangledBoard(Solver& solver, const TangledBoardDef& def) {
    TangledBoard board;
    Lcg rng{def.seed * 2654435761u + 12345u};
    const float xo = static_cast<float>(def.columns - 1) * 0.5f;
    const float zo = static_cast<float>(def.rows - 1) * 0.5f;
    const int slots = def.columns * def.rows;
    std::vector<int> order(static_cast<std::size_t>(slots));
    for (int i = 0; i < slots; ++i) order[static_cast<std::size_t>(i)] = i;
    for (int i = slots - 1; i > 0; --i) std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(rng.Below(i + 1))]);
    auto slotPos = [&](int s) {
        return Vec3{static_cast<float>(s % def.columns) - xo, 0.0f, static_cast<float>(s / def.columns) - zo};
    };
    std::size_t next = 0;

    ColliderDef plane;
    plane.type = ShapeType::Plane;
    plane.pose.position = {0.0f, def.planeY, 0.0f};
    plane.friction = 0.4f;
    board.plane = solver.AddCollider(plane);

    const RopeBlueprint bp = DefaultRopeBlueprint();
    std::vector<Vec3> allPoints;
    for (int r = 0; r < def.ropes && next + 1 < order.size(); ++r) {
        // Pins two to four slots apart, so ropes run across each other.
        const int a = order[next++];
        int b = -1;
        for (std::size_t k = next; k < order.size(); ++k) {
            const float dist = Distance(slotPos(a), slotPos(order[k]));
            if (dist >= 2.0f && dist <= 4.5f) {
                b = order[k];
                // Moves the chosen slot into the used part of the list; the one it displaces stays
                // available.
                std::swap(order[k], order[next]);
                ++next;
                break;
            }
        }
        // No slot in range: take the next free one at any distance. The loop condition guarantees
        // it exists.
        if (b < 0) b = order[next++];
        const int pa = static_cast<int>(board.pinPositions.size());
        for (int s : {a, b}) {
            const Vec3 p = slotPos(s);
            board.pinPositions.push_back(p);
            ColliderDef pin;
            pin.type = ShapeType::Capsule;
            pin.radius = def.pinRadius;
            pin.halfHeight = def.pinHalfHeight;
            pin.pose.position = p + Vec3{0.0f, def.pinHalfHeight, 0.0f};
            pin.filter = kBoardPinFilter;
            board.pinTargets.push_back(solver.AddTarget(Pose{p, Quat{}}));
            pin.ownTarget = board.pinTargets.back();
            board.pins.push_back(solver.AddCollider(pin));
        }
        board.ropePins.emplace_back(pa, pa + 1);
        // Six layers, from 0.1 up to 1.15; rope 6 starts again at 0.1.
        const float lift = 0.1f + 0.21f * static_cast<float>(r % 6);
        const float bulge = (rng.Unit() - 0.5f) * 1.2f;
        const std::vector<Vec3> pts = RopePoints(slotPos(a), slotPos(b), bulge, lift);
        allPoints.insert(allPoints.end(), pts.begin(), pts.end());
        // The start pin is b's, at the last point, because attachments 0 and 1 belong to that end.
        AddLevelRope(solver, bp, pts, board.pinTargets[static_cast<std::size_t>(pa + 1)],
                     board.pinTargets[static_cast<std::size_t>(pa)]);
    }
    for (int c = 0; c < def.pillars && next < order.size(); ++c) {
        // Only where no rope lies, as a level would have it.
        bool clear = true;
        for (const Vec3& p : allPoints) {
            const Vec3 d = p - slotPos(order[next]);
            // Measured in x and z, so a rope passing high above still blocks the slot; the default
            // limit is 0.5.
            if (d.x * d.x + d.z * d.z < (def.pillarRadius + 0.25f) * (def.pillarRadius + 0.25f)) clear = false;
        }
        if (!clear) {
            ++next;
            // Cancels the loop's increment, so a rejected slot does not use up a pillar; advancing
            // next still ends the search.
            --c;
            continue;
        }
        ColliderDef col;
        col.type = ShapeType::Capsule;
        col.radius = def.pillarRadius;
        col.halfHeight = 0.5f;
        col.pose.position = slotPos(order[next++]) + Vec3{0.0f, 0.773f, 0.0f};
        board.pillars.push_back(solver.AddCollider(col));
    }
    return board;
}

}  // namespace plexo::rope
