#include "game/KeyPadlock.h"

#include "game/Tween.h"
#include "game/VoraSolver.h"

namespace plexo {

void PadLock::OnActiveChanged() {
    if (solver && solverCollider >= 0) solver->SetColliderEnabled(solverCollider, activeSelf());
}

void KeyPadlock::OpenPadLock() {
    if (!padLock) return;
    Tweens::LocalMove(this, padLock->localPosition, 0.5f, [this] {
        padLock->OpenPadLock();
        SetActive(false);
    });
}

}  // namespace plexo
