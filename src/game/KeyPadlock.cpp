#include "game/KeyPadlock.h"

#include "game/Tween.h"

namespace plexo {

void KeyPadlock::OpenPadLock() {
    if (!padLock) return;
    Tweens::LocalMove(this, padLock->localPosition, 0.5f, [this] {
        padLock->OpenPadLock();
        SetActive(false);
    });
}

}  // namespace plexo
