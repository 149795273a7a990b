// Rope collection: contact flags from the solver, the top-down crossing test,
// the collection pass and the win check.
#include <algorithm>

#include "game/Crossing.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "progression/DataManager.h"
#include "progression/ItemManager.h"
#include "progression/PopupManager.h"

namespace plexo {

namespace {

// Decides which ropes have come loose and sends them off, then looks for a finished level. Solver
// contacts set two flags on the ropes, isFree and isStuck; the collection pass reads them first
// and only then runs the costlier top-down crossing test. The fast form of that test works on
// copies of the particle positions kept in geometry_, rebuilt when the version counter has moved,
// so code that moves particles must call InvalidateGeometry before the next test. The win check
// opens a popup once no rope is left incomplete.
bool SharePin(const Vora& a, const Vora& b) {
    auto id = [](const Pin* p) { return p ? p->Id() : -1; };
    int as = id(a.Pin_start), ae = id(a.Pin_end), bs = id(b.Pin_start), be = id(b.Pin_end);
    // A missing pin has id -1; the >= 0 tests keep two ropes that both lack a pin from passing as
    // joined.
    return (as >= 0 && (as == bs || as == be)) || (ae >= 0 && (ae == bs || ae == be));
}

bool IsEndFilter(int f) { return f == GlobalValues::preHeadFilter || f == GlobalValues::headVoraFilter; }

}  // namespace

void VoraManager::OnColliderContacts(std::span<const rope::ColliderContact> contacts) {
    if (contacts.empty() || !solver) return;
    for (Vora* r : ropes) r->isStuck = false;
    for (const auto& c : contacts) {
        // Only a padLockFilter collider closer than 0.01 counts. The first particle of the
        // simplex, divided by kVoraSlots, gives the rope id.
        if (c.distance >= 0.01f || c.colliderFilter != GlobalValues::padLockFilter) continue;
        if (Vora* r = RopeAt(solver->SimplexStart(c.bodyA) / kVoraSlots)) r->isStuck = true;
    }
}

void VoraManager::OnParticleContacts(std::span<const rope::ParticleContact> contacts) {
    // Reset ahead of the early return, so a step without contacts leaves every rope free.
    for (Vora* r : ropes) r->isFree = true;
    if (contacts.empty() || !solver) return;
    for (const auto& c : contacts) {
        if (c.distance >= 0.0001f) continue;
        const int pa = solver->SimplexStart(c.bodyA), pb = solver->SimplexStart(c.bodyB);
        Vora* ri = RopeAt(pa / kVoraSlots);
        Vora* rj = RopeAt(pb / kVoraSlots);
        if (!ri || !rj || ri == rj) continue;
        if (SharePin(*ri, *rj)) continue;
        if (IsEndFilter(solver->Filter(pa)) || IsEndFilter(solver->Filter(pb))) continue;
        // A cut rope stays free whatever it touches, yet it still holds back an uncut rope that
        // touches it.
        if (!ri->isCut) ri->isFree = false;
        if (!rj->isCut) rj->isFree = false;
    }
}

// ---- the crossing test ----

bool VoraManager::CheckVoraStuckAllPairs(const Vora& R) const {
    if (!solver) return false;
    rope::Rope* rr = R.Actor();
    if (!rr) return false;
    for (const Vora* q : ropes) {
        const Vora& Q = *q;
        if (Q.Id() == R.Id() || Q.isCompleted || SharePin(R, Q)) continue;
        rope::Rope* qr = Q.Actor();
        if (!qr) continue;
        for (const auto& e : rr->Elements()) {
            engine::Vec3 a = solver->Position(e.a), b = solver->Position(e.b);
            for (const auto& f : qr->Elements()) {
                if (SegmentsCrossXZ(a, b, solver->Position(f.a), solver->Position(f.b))) return true;
            }
        }
    }
    return false;
}

void VoraManager::RefreshGeometry() {
    // The size test also catches a changed rope count under an unchanged version. The versions
    // start at 0 and 1, so the first call builds.
    if (builtVersion_ == geometryVersion_ && geometry_.size() == ropes.size()) return;
    builtVersion_ = geometryVersion_;
    geometry_.resize(ropes.size());
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        RopeGeometry& g = geometry_[i];
        g.segments.clear();
        // Cached answers are true only for the old positions, so they go with the segments;
        // FindNeighbours refills the list when this rope is next tested.
        g.near.clear();
        g.nearBuilt = false;
        rope::Rope* rr = ropes[i]->Actor();
        // A rope without an actor keeps an empty entry, so indices into geometry_ and ropes stay
        // the same.
        if (!rr) continue;
        const auto els = rr->Elements();
        g.segments.reserve(els.size());
        bool first = true;
        for (const auto& e : els) {
            engine::Vec3 a = solver->Position(e.a), b = solver->Position(e.b);
            Segment s{a.x, a.z, b.x, b.z, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z),
                      std::max(a.z, b.z)};
            g.segments.push_back(s);
            if (first) {
                g.minX = s.minX, g.maxX = s.maxX, g.minZ = s.minZ, g.maxZ = s.maxZ;
                first = false;
            } else {
                g.minX = std::min(g.minX, s.minX), g.maxX = std::max(g.maxX, s.maxX);
                g.minZ = std::min(g.minZ, s.minZ), g.maxZ = std::max(g.maxZ, s.maxZ);
            }
        }
    }
}

namespace {
// Boxes are widened a little so rounding in the exact test can never make a
// pair the box test skipped count as crossing.
constexpr float kBoxMargin = 1e-3f;
}  // namespace

void VoraManager::FindNeighbours(std::size_t r) {
    RopeGeometry& A = geometry_[r];
    A.nearBuilt = true;
    if (A.segments.empty()) return;
    constexpr float m = kBoxMargin;
    for (std::size_t q = 0; q < geometry_.size(); ++q) {
        const RopeGeometry& B = geometry_[q];
        if (q == r || B.segments.empty()) continue;
        // With A ending at x = 1.0 and B starting at 1.0005, B.minX <= 1.001 holds and the pair is
        // kept for the exact test; a start at 1.002 drops it.
        if (A.minX <= B.maxX + m && B.minX <= A.maxX + m && A.minZ <= B.maxZ + m && B.minZ <= A.maxZ + m)
            A.near.push_back({static_cast<std::uint32_t>(q), -1});
    }
}

bool VoraManager::PairCrosses(std::size_t r, std::size_t q) {
    // Only asked of neighbours: the two boxes meet.
    constexpr float m = kBoxMargin;
    const RopeGeometry& A = geometry_[r];
    const RopeGeometry& B = geometry_[q];
    // The overlap of both boxes, widened by the margin: x ranges 0 to 2 and 1.5 to 4 give 1.499 to
    // 2.001.
    const float lox = std::max(A.minX, B.minX) - m, hix = std::min(A.maxX, B.maxX) + m;
    const float loz = std::max(A.minZ, B.minZ) - m, hiz = std::min(A.maxZ, B.maxZ) + m;
    // Only the segments inside the common box can meet.
    thread_local std::vector<const Segment*> inB;
    inB.clear();
    for (const auto& f : B.segments)
        if (f.minX <= hix && f.maxX >= lox && f.minZ <= hiz && f.maxZ >= loz) inB.push_back(&f);
    for (const auto& e : A.segments) {
        if (e.minX > hix || e.maxX < lox || e.minZ > hiz || e.maxZ < loz) continue;
        for (const Segment* f : inB) {
            // A cheap box test for each pair of segments, so the exact test runs only on those
            // that could meet.
            if (e.minX > f->maxX + m || f->minX > e.maxX + m || e.minZ > f->maxZ + m || f->minZ > e.maxZ + m) continue;
            if (SegmentsCrossXZ({e.ax, 0, e.az}, {e.bx, 0, e.bz}, {f->ax, 0, f->az}, {f->bx, 0, f->bz})) return true;
        }
    }
    return false;
}

bool VoraManager::CheckVoraStuck(const Vora& R) {
    if (!solver) return false;
    if (referenceCrossing) return CheckVoraStuckAllPairs(R);
    RefreshGeometry();
    const std::size_t r = static_cast<std::size_t>(R.Id());
    // The id doubles as the index into geometry_; an id outside the list falls back to the
    // uncached test.
    if (r >= ropes.size()) return CheckVoraStuckAllPairs(R);
    RopeGeometry& g = geometry_[r];
    if (!g.nearBuilt) FindNeighbours(r);
    // Ropes whose boxes do not meet this one's cannot cross it.
    for (Neighbour& n : g.near) {
        const Vora& Q = *ropes[n.rope];
        // Asked again on each call and kept out of the cache: completion and pins can change while
        // the geometry version does not.
        if (Q.Id() == R.Id() || Q.isCompleted || SharePin(R, Q)) continue;
        // The exact test runs at most once for this entry per geometry version; later calls reuse
        // the stored 0 or 1.
        if (n.crosses < 0) n.crosses = PairCrosses(r, n.rope) ? 1 : 0;
        if (n.crosses == 1) return true;
    }
    return false;
}

bool VoraManager::CheckRopesComplete(const std::vector<std::int32_t>& voraIds, std::int32_t idCheck) {
    for (auto id : voraIds) {
        if (id == idCheck) continue;
        Vora* r = RopeAt(id);
        if (!r) continue;
        // The flag is read first, so a rope held by a contact skips the crossing test.
        if (!r->isFree || CheckVoraStuck(*r)) return false;
    }
    return true;
}

void VoraManager::CollectOtherRopes(const std::vector<std::int32_t>& voraIds, std::int32_t idCheck) {
    // The pin's list may not change meanwhile, but take a copy all the same.
    std::vector<std::int32_t> ids = voraIds;
    for (auto id : ids) {
        if (id == idCheck) continue;
        if (Vora* r = RopeAt(id)) r->CollectVora(true);
    }
}

// ---- the pass and the win ----

void VoraManager::CollectVora() {
    if (GameManager::gameState() != GameState::Play || moving) return;
    bool offered = false;
    const bool levelOne = LevelManager::currentLevel() == 1;
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        Vora& v = *ropes[i];
        if (!v.isFree || v.isStuck || v.isCompleted || v.isPick()) continue;
        if (levelOne && handTut) handTut->SetActive(false);
        // A cut rope goes even when it still crosses another one.
        if (!CheckVoraStuck(v) || v.isCut) {
            v.CollectVora(false);
            offered = true;
        }
    }
    if (!offered) return;
    int left = 0;
    for (Vora* r : ropes)
        if (!r->isCompleted) ++left;
    // Counted after the pass, so ropes completed during it are already out. Three ropes with two
    // completed leave 1, and the boosters lock.
    if (left <= 1) {
        ItemManager::lockBoosters = true;
        ItemManager::onLockBooster.Invoke();
    }
}

void VoraManager::CheckWin() {
    if (GameManager::gameState() != GameState::Play) return;
    for (Vora* r : ropes)
        if (!r->isCompleted) return;
    // The rating prompt sits between the last rope and the win popup.
    const auto& rc = GameManager::generalConfig.rating_config;
    const std::int32_t level = LevelManager::currentLevel();
    auto openWin = [] { PopupManager::GetPopup(PopupType::Win)->OpenPopup(); };
    auto openRate = [openWin] { PopupManager::GetPopup(PopupType::Rate)->OpenWithAction(openWin, GameState::Idle); };
    if (DataManager::data.highStarRate) {
        // This flag comes before every rating rule: once it is set, the prompt is skipped at any
        // level.
        openWin();
    } else if (level == rc.level_show) {
        // Tested before rc.on, so the prompt at level_show appears even with the repeats switched
        // off.
        openRate();
    } else if (!rc.on) {
        openWin();
    } else if (level > rc.level_show && rc.show_each != 0 &&
               // In 64 bits: remote values at the ends of the range must not overflow.
               (std::int64_t{level} - rc.level_show) % std::int64_t{rc.show_each} == 0) {
        // With level_show 5 and show_each 3, level 8 gives 3 % 3 = 0 and prompts, while level 9
        // gives 1 and goes straight to the win popup. The zero test above guards the division.
        openRate();
    } else {
        openWin();
    }
}

}  // namespace plexo
