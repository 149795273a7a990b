/*
 * Plays one rope against the solver: ties its ends to two pins, adjusts its rest length while a
 * pin is held and retires it once it is complete or cut. For a held rope CheckLength sets the
 * length and may let go through UnPickVora; for the others TensionStep keeps the stretch within a
 * band. previousLength links these steps, being the length LengthRecovery shrinks back to.
 * Collection flies one pin to the other, and the landing callback hides the rope and asks the
 * manager to check for a win.
 */
#include "game/Vora.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/engine/Time.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/GlobalValues.h"
#include "game/KeyPadlock.h"
#include "game/NodeManager.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include "game/VoraManager.h"
#include "game/SolverBindings.h"

namespace plexo {

namespace {
VoraManager* Manager() {
    auto* gm = GameManager::Instance();
    return gm ? gm->voraManager : nullptr;
}
}  // namespace

// The names cross over: Pin_start is looked up at endPos and Pin_end at startPos. Set solver,
// actor and bindings first, or the pins learn of the rope but nothing is attached.
void Vora::ConfigNode(engine::Vec3 startPos, engine::Vec3 endPos, std::int32_t id) {
    isFree = true;
    auto* gm = GameManager::Instance();
    PinManager* pm = gm ? gm->pinManager : nullptr;
    Pin_start = pm ? pm->GetPin(endPos) : nullptr;
    if (Pin_start) Pin_start->AddVora(id);
    Pin_end = pm ? pm->GetPin(startPos) : nullptr;
    if (Pin_end) Pin_end->AddVora(id);
    Id(id);
    if (rope::Rope* r = Actor(); r && bindings) {
        if (Pin_start) {
            r->Attach(0, bindings->TargetFor(Pin_start->node()));
            r->Attach(1, bindings->TargetFor(Pin_start->node()));
        }
        if (Pin_end) {
            r->Attach(2, bindings->TargetFor(Pin_end->node()));
            r->Attach(3, bindings->TargetFor(Pin_end->node()));
        }
    }
}

void Vora::SetupColor(Color4 col, Color4 warningCol) {
    // The first call wins, so a rope already given a group colour keeps it when the manager
    // colours the rest.
    if (isSetup) return;
    isSetup = true;
    color = col;
    warningColor = warningCol;
    rendererColor = col;
    if (auto* vm = Manager()) colorIndex = vm->voraColors.IndexOf(col);
    if (Pin_start) Pin_start->ChangeColor(col, warningCol);
    if (Pin_end) Pin_end->ChangeColor(col, warningCol);
}

bool Vora::CheckPinId(std::int32_t pinId) const {
    return (Pin_start && Pin_start->Id() == pinId) || (Pin_end && Pin_end->Id() == pinId);
}

// The end that stays put: Pin_start unless it is the held one, then Pin_end, or the origin if
// neither qualifies.
engine::Vec3 Vora::GetCenterPoint() const {
    if (Pin_start && !Pin_start->isPick) return Pin_start->WorldPosition();
    if (Pin_end && !Pin_end->isPick) return Pin_end->WorldPosition();
    return {};
}

void Vora::PickVora() {
    previousLength = RestLength();
    isPick(true);
    GameManager::isPick(true);
}

void Vora::UnPick() {
    isPick(false);
    time = 0;
    GameManager::isPick(false);
    rendererColor = color;
}

// For a rope that lets go by itself: unlike UnPick, it also shrinks back and has the manager
// return the pin to its slot.
void Vora::UnPickVora() {
    UnPick();
    StartRoutine(LengthRecovery());
    if (auto* vm = Manager()) vm->UnPickPin();
}

void Vora::SetLength(float length) {
    if (hasKey) return;
    if (rope::Rope* r = Actor()) {
        r->SetCursor(cursorMu, cursorForward);
        r->ChangeLength(length);
    }
}

void Vora::CutVora(int element) {
    isCut = true;
    isFree = true;
    isStuck = false;
    rope::Rope* r = Actor();
    if (!r) return;
    int count = r->ElementCount();
    if (count <= 0) return;
    // An element past the end is clamped, so 30 of 24 tears the last one, 23. The flags above are
    // set even when there is no actor.
    r->Tear(std::clamp(element, 0, count - 1));
    r->RebuildConstraints();
}

rope::Rope* Vora::Actor() const {
    // DestroyRopes clears solver before it hides a rope, so from then on lengths read 0 and length
    // changes do nothing.
    if (!solver || actor < 0 || actor >= solver->RopeCount()) return nullptr;
    return &solver->GetRope(actor);
}

float Vora::RestLength() const {
    rope::Rope* r = Actor();
    return r ? r->RestLength() : 0.0f;
}

float Vora::CurrentLength() const {
    rope::Rope* r = Actor();
    return r ? r->CurrentLength() : 0.0f;
}

void Vora::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    if (isPick()) {
        time += dt;
        CheckLength(time > kHoldGrace);
    } else if (GameManager::isPick()) {
        TensionStep(dt);
    }
    if (rope::Rope* r = Actor(); hasKey && key && r) {
        engine::Vec3 p = r->Position(13);
        if (GameManager::isShuffle) {
            p.x = -p.x;
            p.y = -p.y;
        }
        key->SetKeyPos(p);
    }
}

void Vora::CheckLength(bool isUnpick) {
    float x = CurrentLength();
    // Rest length follows the stretched length, so rest below is the new value, and comparing it
    // with previousLength tells how much the rope has grown since the pick.
    if (x / GlobalValues::moving_vora_tension > kMinHeldRest) SetLength(x / GlobalValues::moving_vora_tension);
    float rest = RestLength();
    if (x > kLetGoLength && isStuck && previousLength < rest - 0.4f) {
        UnPickVora();
    } else if (x > kLetGoLength) {
        // At 5.0 units the rope only glows for the first 0.35 s of the hold and lets go after
        // that; past 5.5 it need not wait, if it has grown by more than 0.35.
        if (isUnpick) {
            UnPickVora();
        } else {
            rendererColor = warningColor;
            if (x > kSnapLength && previousLength < rest - 0.35f) UnPickVora();
        }
    } else if (x > kWarnLength) {
        rendererColor = warningColor;
    } else {
        rendererColor = color;
    }
}

void Vora::TensionStep(float dt) {
    if (hasKey) return;
    float rest = RestLength();
    if (rest <= 0.0f) return;
    // Between 1.1 and vora_tension the length is left alone. Below, it shortens by one unit a
    // second: rest 3 and current 3.15 give 1.05, so a step of 0.02 s sets 2.98.
    float r = CurrentLength() / rest;
    previousLength = rest;
    float next = rest;
    if (r < 1.1f) {
        next = rest - dt;
    } else if (r > GlobalValues::vora_tension) {
        next = rest + dt;
    } else {
        return;
    }
    if (next > kMinRest) SetLength(next);
}

engine::Routine Vora::LengthRecovery() {
    if (hasKey) co_return;
    float L0 = RestLength();
    if (L0 - previousLength <= 0.0f) co_return;
    // From 3.5 back to 2.9 the pace is 2 units a second, so the length is 3.3 after 0.1 s.
    float pace = (L0 - previousLength) / 0.3f;
    float t = 0.0f;
    while (true) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        if (t >= 0.3f) {
            SetLength(previousLength);
            co_return;
        }
        SetLength(L0 - t * pace);
    }
}

engine::Routine Vora::Retraction(float T) {
    cursorForward = true;
    cursorMu = 0.0f;
    float L = RestLength();
    float t = 0.0f;
    while (t < T) {
        // t runs 1.2 times faster than the clock, so a T of 0.6 ends after about 0.5 s; the last
        // step may pass T, hence the test on v.
        t += 1.2f * engine::Time::deltaTime();
        float v = L * (T - t) / T;
        // The key rope's length is otherwise held fixed; it retracts all the same.
        if (rope::Rope* r = Actor(); v > 0.0f && r) {
            r->SetCursor(cursorMu, cursorForward);
            r->ChangeLength(v);
        }
        co_await engine::NextFrame();
    }
}

void Vora::ChangeLength() {
    if (!node()->activeSelf() || !Pin_start || !Pin_end) return;
    float dx = Pin_start->localPosition().x - Pin_end->localPosition().x;
    float dz = Pin_start->localPosition().z - Pin_end->localPosition().z;
    float d = std::sqrt(dx * dx + dz * dz);
    // Pins up to 2 apart take the minimum time; at a distance of 3 it is 1.5 times
    // vora_extrude_time.
    float T = std::max(0.5f * d * GlobalValues::vora_extrude_time, GlobalValues::vora_extrude_time);
    StartRoutine(Retraction(T));
}

void Vora::SetPinCollect() {
    if (Pin_start) Pin_start->isLocked = true;
    if (Pin_end) Pin_end->isLocked = true;
}

void Vora::CollectVora(bool notCollectOther) {
    Pin* S = Pin_start;
    Pin* E = Pin_end;
    if (!S || !E) return;
    int nS = S->GetNumberRopes(), nE = E->GetNumberRopes();
    auto* gm = GameManager::Instance();
    NodeManager* board = gm ? gm->nodeManager : nullptr;
    if (E->isComplete(Id()) && S->isComplete(Id())) {
        hasKey = false;
        isCompleted = true;
        ChangeLength();
        if (board) {
            board->FillNode(E->localPosition(), false);
            board->FillNode(S->localPosition(), false);
        }
        // The pin with fewer ropes flies to the one with more, and isPick marks the flier. On a
        // tie the pin already held flies, or a coin decides when neither is.
        if (nS > nE) {
            if (!notCollectOther) S->CollectOtherRopes(Id());
            S->isPick = false;
            E->isPick = true;
        } else if (nE > nS) {
            if (!notCollectOther) E->CollectOtherRopes(Id());
            S->isPick = true;
            E->isPick = false;
        }
        if (!E->isPick && !S->isPick) {
            if (GameRandom::Coin()) {
                E->isPick = true;
            } else {
                S->isPick = true;
            }
        }
        GameManager::collectingVora = true;
        if (E->isPick) {
            SetPinCollect();
            S->isCollect = true;
            E->isCollect = true;
            E->CollectVora(S->localPosition(), [this] { OnCollectVora(); });
        } else {
            S->isCollect = true;
            E->isCollect = true;
            SetPinCollect();
            S->CollectVora(E->localPosition(), [this] { OnCollectVora(); });
        }
    } else if (isCut) {
        if (nS > nE) {
            if (board) board->FillNode(E->localPosition(), false);
            // Just the flying pin is hidden on landing; the other, with more ropes, stays.
            E->CollectVora(S->localPosition(), [this, E] {
                OnCollectCutVora();
                E->node()->SetActive(false);
            });
        } else if (nE > nS) {
            if (board) board->FillNode(S->localPosition(), false);
            S->CollectVora(E->localPosition(), [this, S] {
                OnCollectCutVora();
                S->node()->SetActive(false);
            });
        }
    }
}

void Vora::OnCollectVora() {
    if (key) key->OpenPadLock();
    GameManager::collectingVora = false;
    if (Pin_start) Pin_start->isCollect = false;
    if (Pin_end) Pin_end->isCollect = false;
    if (Pin_start) Pin_start->node()->SetActive(false);
    if (Pin_end) Pin_end->node()->SetActive(false);
    node()->SetActive(false);
    if (auto* vm = Manager()) vm->CheckWin();
}

void Vora::OnCollectCutVora() {
    if (key) key->OpenPadLock();
    GameManager::collectingVora = false;
    node()->SetActive(false);
    if (auto* vm = Manager()) vm->CheckWin();
}

// Matters for ropes hidden by collection; DestroyRopes clears solver first, so Actor() is null
// then and no filter is touched.
void Vora::OnDisable() {
    // A hidden rope leaves the simulation's contacts: its particles collide
    // with nothing from now on (a rope is never shown again once hidden).
    if (rope::Rope* r = Actor()) {
        for (int i = 0; i < kVoraSlots; ++i) solver->SetFilter(r->Slot(i), 0);
        r->SetSpareFilter(0);
    }
}

}  // namespace plexo
