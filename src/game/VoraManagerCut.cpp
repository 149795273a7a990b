// The scissors cut: find the rope segment under a swipe or tap, tell the
// booster where, tear the rope one second later.
#include "game/Crossing.h"
#include "game/GameManager.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "progression/ItemManager.h"
#include "progression/SoundManager.h"

namespace plexo {

// Turns a swipe or tap into a cut on one rope element. The line is tested against the ropes seen
// from above, the hit point goes out through onCutVora, and a routine tears the rope after a
// one-second wait. Rope and element travel to that routine as indices, not pointers.
bool VoraManager::SegmentSegmentIntersection(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d) {
    return plexo::SegmentSegmentIntersection(a, b, c, d);
}

void VoraManager::ScreenSpaceCut(engine::Vec2 S, engine::Vec2 E) {
    if (!solver) return;
    // The shuffled board is mirrored in x, so the input is flipped to match solver positions; the
    // point sent to onCutVora is flipped back.
    if (GameManager::isShuffle) {
        S.x = -S.x;
        E.x = -E.x;
    }
    engine::Vec2 d = E - S;
    const bool tap = d.x * d.x + d.y * d.y < 1e-10f;
    if (tap) {
        // A tap has no length to cross anything with, so it becomes a short level line: a tap at
        // (2, 3) probes from x 2.15 to 1.85.
        S.x += 0.15f;
        E.x -= 0.15f;
    }
    int foundRope = -1, foundElement = -1;
    auto pass = [&](engine::Vec2 s, engine::Vec2 e, bool vertical) {
        bool any = false;
        for (std::size_t i = 0; i < ropes.size(); ++i) {
            rope::Rope* rr = ropes[i]->Actor();
            if (!rr) continue;
            const auto els = rr->Elements();
            for (std::size_t k = 0; k < els.size(); ++k) {
                engine::Vec3 p1 = solver->Position(els[k].a), p2 = solver->Position(els[k].b);
                if (!SegmentSegmentIntersection({p1.x, p1.z}, {p2.x, p2.z}, s, e)) continue;
                any = true;
                if ((vertical ? p1.z : p1.y) > -1000.0f) {
                    foundRope = static_cast<int>(i);
                    foundElement = static_cast<int>(k);
                }
                // The first element hit in a rope counts, but the outer loop goes on, so among
                // several ropes the last one hit wins.
                break;
            }
        }
        return any;
    };
    if (!pass(S, E, false)) {
        if (!tap) return;
        // Undoes the shift to regain the tap point, then probes upright, which finds ropes running
        // parallel to the first line.
        engine::Vec2 p{S.x - 0.15f, S.y};
        if (!pass({p.x, p.y - 0.15f}, {p.x, p.y + 0.15f}, true)) return;
    }
    if (foundRope < 0) return;
    rope::Rope* cut = ropes[static_cast<std::size_t>(foundRope)]->Actor();
    if (!cut) return;
    engine::Vec3 q = solver->Position(cut->Elements()[static_cast<std::size_t>(foundElement)].a);
    ItemManager::onCutVora.Invoke({GameManager::isShuffle ? -q.x : q.x, q.z});
    StartRoutine(CutRoutine(foundRope, foundElement));
}

engine::Routine VoraManager::CutRoutine(std::int32_t id_Cut, int element_Cut) {
    co_await engine::Wait(1.0f);
    SoundManager::PlaySound(SoundType::ScissorsCut);
    if (Vora* r = RopeAt(id_Cut)) r->CutVora(element_Cut);
    InvalidateGeometry();
    Activate();
    Deactivate();
}

}  // namespace plexo
