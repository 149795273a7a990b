/*
 * Keeps a rope's element list in step with its length, attachments and tears, drawing particles
 * from the rope's fixed block of solver slots and giving them back. ChangeLength works on the
 * element under the cursor: Grow splits it with spares, Shrink merges it into a neighbour. Tear
 * parts the chain at a particle two elements share. These edits write particle state straight into
 * the solver's arrays and finish in MarkDirty, after which the next Step derives the constraints
 * from the element list again.
 */
#include "platform/rope/Rope.h"

#include <algorithm>

#include "platform/rope/Solver.h"

namespace plexo::rope {

namespace {
// Rest length below which an element counts as spent by the cursor, units.
constexpr float kSpent = 1e-6f;
}  // namespace

// There is one unbound attachment per blueprint group, so a group number indexes both lists. The
// elements are filled in by Solver::CreateRope.
Rope::Rope(Solver& solver, int index, const RopeBlueprint& bp)
    : solver_(&solver), index_(index), blueprint_(bp), attachments_(bp.attachments.size()),
      attachedCount_(kSlots, 0), spareFilter_(bp.filter) {
    cursorMu_ = 0.5f;
}

int Rope::ActiveCount() const {
    int n = 0;
    for (int k = 0; k < kSlots; ++k) n += solver_->IsActive(Slot(k)) ? 1 : 0;
    return n;
}

bool Rope::IsActive(int actorIndex) const {
    return actorIndex >= 0 && actorIndex < kSlots && solver_->IsActive(Slot(actorIndex));
}

float Rope::RestLength() const {
    float sum = 0.0f;
    for (const Element& e : elements_) sum += e.restLength;
    return sum;
}

// Summed element by element, so the gap that opens at a tear is not counted.
float Rope::CurrentLength() const {
    float sum = 0.0f;
    for (const Element& e : elements_) sum += Distance(solver_->Position(e.a), solver_->Position(e.b));
    return sum;
}

namespace {
bool Own(int actorIndex) { return actorIndex >= 0 && actorIndex < Rope::kSlots; }
}  // namespace

// Actor indices outside the rope's 37 never reach a neighbour's slots.
Vec3 Rope::Position(int actorIndex) const { return Own(actorIndex) ? solver_->Position(Slot(actorIndex)) : Vec3{}; }
// An index outside the rope gives the solver's origin in world space, not the world's origin.
Vec3 Rope::WorldPosition(int actorIndex) const {
    return Own(actorIndex) ? solver_->WorldPosition(Slot(actorIndex)) : solver_->LocalToWorld(Vec3{});
}
void Rope::SetPosition(int actorIndex, Vec3 p) {
    if (Own(actorIndex)) solver_->SetPosition(Slot(actorIndex), p);
}
std::int32_t Rope::Filter(int actorIndex) const { return Own(actorIndex) ? solver_->Filter(Slot(actorIndex)) : 0; }
void Rope::SetFilter(int actorIndex, std::int32_t filter) {
    if (Own(actorIndex)) solver_->SetFilter(Slot(actorIndex), filter);
}

void Rope::Wake() { wakeRequested_ = true; }

// Three marks are needed: topologyDirty_ makes the solver rebuild at all, constraintsDirty_ picks
// this rope, and the wake request lets it move, since a sleeping rope has its working inverse
// masses at 0.
void Rope::MarkDirty() {
    solver_->topologyDirty_ = true;
    constraintsDirty_ = true;
    wakeRequested_ = true;
}

void Rope::RebuildConstraints() { MarkDirty(); }

// ---------------------------------------------------------------- attachments

void Rope::Attach(int group, TargetId target) {
    if (group < 0 || group >= AttachmentCount()) return;
    if (target < 0 || target >= static_cast<int>(solver_->targets_.size()) ||
        !solver_->targets_[static_cast<std::size_t>(target)].used)
        return;
    // The old binding gives back its counts first; otherwise a group attached twice would leave
    // its particles reserved after a single Detach.
    Detach(group);
    Attachment& at = attachments_[static_cast<std::size_t>(group)];
    const AttachmentGroupDef& def = blueprint_.attachments[static_cast<std::size_t>(group)];
    const Pose& tp = solver_->TargetPose(target);
    at.target = target;
    at.offsets.clear();
    for (int k : def.particles) {
        // An index out of range still gets an offset, because the solver pairs offsets with the
        // group's particles by position in the list.
        Vec3 world = (k >= 0 && k < kSlots) ? WorldPosition(k) : Vec3{};
        // Kept in the target's space so the particle stays where it is at this moment. With an
        // unrotated target at x = 2 and a particle at x = 5, the offset is x = 3.
        at.offsets.push_back(tp.ApplyInverse(world));
        if (k >= 0 && k < kSlots) ++attachedCount_[static_cast<std::size_t>(k)];
    }
    MarkDirty();
}

void Rope::Detach(int group) {
    if (group < 0 || group >= AttachmentCount()) return;
    Attachment& at = attachments_[static_cast<std::size_t>(group)];
    if (at.target == kNone) return;
    // Counts, not flags, because two groups may hold the same particle; it becomes free only when
    // both have let go.
    for (int k : blueprint_.attachments[static_cast<std::size_t>(group)].particles)
        if (k >= 0 && k < kSlots && attachedCount_[static_cast<std::size_t>(k)] > 0)
            --attachedCount_[static_cast<std::size_t>(k)];
    at.target = kNone;
    at.offsets.clear();
    MarkDirty();
}

TargetId Rope::AttachmentTarget(int group) const {
    if (group < 0 || group >= AttachmentCount()) return kNone;
    return attachments_[static_cast<std::size_t>(group)].target;
}

// ---------------------------------------------------------------- spares

int Rope::TakeSpare() {
    // The lowest free index wins, so a particle reeled in earlier may return elsewhere in the
    // chain. Actor indices therefore need not follow the rope's order; the element list does.
    for (int k = 0; k < kSlots; ++k) {
        if (solver_->IsActive(Slot(k))) continue;
        if (attachedCount_[static_cast<std::size_t>(k)] != 0) continue;  // reserved for a group
        solver_->active_[static_cast<std::size_t>(Slot(k))] = 1;
        return k;
    }
    return -1;
}

// The position is left as it was; PlaceSpare or DuplicateParticle overwrites it before the slot is
// used again.
void Rope::ReleaseParticle(int actorIndex) {
    std::size_t s = static_cast<std::size_t>(Slot(actorIndex));
    solver_->active_[s] = 0;
    solver_->vel_[s] = Vec3{};
}

bool Rope::Removable(int slot) const {
    const int k = ActorIndex(slot);
    // The middle particle stays: the game hangs the key on it.
    if (k == kMiddle) return false;
    return solver_->IsActive(slot) && attachedCount_[static_cast<std::size_t>(k)] == 0;
}

// ---------------------------------------------------------------- cursor

void Rope::SetCursor(float position, bool forward) {
    cursorMu_ = std::clamp(position, 0.0f, 1.0f);
    cursorForward_ = forward;
}

int Rope::CursorElement(float* along) const {
    const int n = ElementCount();
    if (n == 0) return -1;
    // The strict comparison below gives a boundary to the later element and passes over empty
    // ones. With four elements of 0.25 and the cursor at 0.5, the target is 0.5 and element 2 is
    // chosen, with 0 along it.
    const float target = cursorMu_ * RestLength();
    float cum = 0.0f;
    for (int k = 0; k < n; ++k) {
        float r = elements_[static_cast<std::size_t>(k)].restLength;
        if (target < cum + r) {
            if (along) *along = target - cum;
            return k;
        }
        cum += r;
    }
    // At the very end: the last element that still has length.
    for (int k = n - 1; k >= 0; --k)
        if (elements_[static_cast<std::size_t>(k)].restLength > kSpent) {
            if (along) *along = elements_[static_cast<std::size_t>(k)].restLength;
            return k;
        }
    if (along) *along = 0.0f;
    return n - 1;
}

void Rope::ChangeLength(float newRestLength) {
    if (elements_.empty()) return;
    newRestLength = std::max(newRestLength, 0.0f);
    const float delta = newRestLength - RestLength();
    if (delta > 0.0f) Grow(delta);
    else if (delta < 0.0f) Shrink(-delta);
    MarkDirty();
}

void Rope::Grow(float amount) {
    int k = CursorElement(nullptr);
    if (k < 0) return;
    // The whole amount goes on one element, and the loop then cuts pieces of one spacing off it.
    // With spacing 1, an element grown to 2.2 becomes 1.2 and 1, and 1.2 is below the limit.
    elements_[static_cast<std::size_t>(k)].restLength += amount;
    // A cut made above 1.5 spacings leaves more than half a spacing, so Shrink does not merge the
    // remainder at once.
    const float limit = 1.5f * spacing_;
    while (elements_[static_cast<std::size_t>(k)].restLength > limit) {
        int spare = TakeSpare();
        if (spare < 0) {
            // No spare left: the rope stretches, every element in proportion.
            Element& e = elements_[static_cast<std::size_t>(k)];
            // With spacing 1, an element of 3 and 5 in the others, the excess is 2, the total
            // drops to 6 and each length is scaled by 8/6, which restores the sum of 8.
            const float excess = e.restLength - spacing_;
            e.restLength = spacing_;
            const float total = RestLength();
            const float f = (total + excess) / total;
            for (Element& el : elements_) el.restLength *= f;
            break;
        }
        // Copied, because the insertion below shifts the elements and may move the vector's
        // storage.
        Element e = elements_[static_cast<std::size_t>(k)];
        const int s = Slot(spare);
        const float total = e.restLength;
        const float near = total - spacing_;  // stays with the side the particles come from
        // The new particle sits on the element's current line, where its rest length puts it.
        float t = cursorForward_ ? near / total : spacing_ / total;
        solver_->PlaceSpare(s, e.a, e.b, t, spareFilter_, blueprint_);
        if (cursorForward_) {
            elements_[static_cast<std::size_t>(k)] = {e.a, s, near};
            elements_.insert(elements_.begin() + k + 1, Element{s, e.b, spacing_});
        } else {
            elements_[static_cast<std::size_t>(k)] = {e.a, s, spacing_};
            elements_.insert(elements_.begin() + k + 1, Element{s, e.b, near});
            // Here the remainder is the inserted second half, so the loop must follow it to cut
            // again.
            ++k;
        }
    }
}

bool Rope::RemoveNear(int k) {
    const int n = ElementCount();
    auto tryNext = [&]() {
        if (k + 1 >= n) return false;
        Element& e = elements_[static_cast<std::size_t>(k)];
        const Element& f = elements_[static_cast<std::size_t>(k + 1)];
        // Elements on either side of a tear do not share a slot and are never merged across it.
        if (f.a != e.b || !Removable(e.b)) return false;
        ReleaseParticle(ActorIndex(e.b));
        // The merged element takes both rest lengths, so dropping a particle leaves the rope's
        // length unchanged.
        e = {e.a, f.b, e.restLength + f.restLength};
        elements_.erase(elements_.begin() + k + 1);
        return true;
    };
    auto tryPrev = [&]() {
        if (k == 0) return false;
        Element& p = elements_[static_cast<std::size_t>(k - 1)];
        const Element& e = elements_[static_cast<std::size_t>(k)];
        if (p.b != e.a || !Removable(e.a)) return false;
        ReleaseParticle(ActorIndex(e.a));
        p = {p.a, e.b, p.restLength + e.restLength};
        elements_.erase(elements_.begin() + k);
        return true;
    };
    // Mirrors Grow: a forward cursor takes away the particle at the element's far end first, where
    // Grow would have put a new one.
    return cursorForward_ ? (tryNext() || tryPrev()) : (tryPrev() || tryNext());
}

void Rope::Shrink(float amount) {
    const float low = 0.5f * spacing_;
    for (int guard = 0; guard < 8 * kSlots && amount > 0.0f; ++guard) {
        int k = CursorElement(nullptr);
        if (k < 0) break;
        Element& e = elements_[static_cast<std::size_t>(k)];
        // With spacing 1, taking 0.6 from an element of 1 leaves 0.4, below half a spacing; it
        // merges with a neighbour of 1 into 1.4, still under Grow's limit.
        float take = std::min(amount, e.restLength);
        e.restLength -= take;
        amount -= take;
        if (e.restLength < low && RemoveNear(k)) continue;
        if (take <= 0.0f) break;
    }
    if (amount > 0.0f) {
        // Nothing left to reel in at the cursor: shorten every element evenly.
        float total = RestLength();
        // When the amount reaches or exceeds the total, the factor is 0, which avoids both
        // negative lengths and a division by zero.
        float f = total > amount ? (total - amount) / total : 0.0f;
        for (Element& el : elements_) el.restLength *= f;
    }
}

// ---------------------------------------------------------------- tearing

bool Rope::Tear(int element) {
    const int n = ElementCount();
    if (n == 0) return false;
    const int k = std::clamp(element, 0, n - 1);
    Element& e = elements_[static_cast<std::size_t>(k)];
    const bool sharedA = k > 0 && elements_[static_cast<std::size_t>(k - 1)].b == e.a;
    const bool sharedB = k + 1 < n && elements_[static_cast<std::size_t>(k + 1)].a == e.b;
    // An element joined to no neighbour has nothing to be torn from. This is tested before a spare
    // is taken, so a refusal changes nothing.
    if (!sharedA && !sharedB) return false;
    const int spare = TakeSpare();
    if (spare < 0) return false;
    const int s = Slot(spare);
    // The first particle is preferred; element 0 has no predecessor and is parted at its second.
    const int source = sharedA ? e.a : e.b;
    solver_->DuplicateParticle(s, source, blueprint_);
    // Only this element moves to the copy. The neighbour keeps the original particle, and with it
    // any attachment.
    if (sharedA) e.a = s;
    else e.b = s;
    ++tears_;
    MarkDirty();
    return true;
}

}  // namespace plexo::rope
