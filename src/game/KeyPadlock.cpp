/*
 * Tweens the key to its padlock's local position, so both need the same parent space, then hides
 * both.
 */
#include "game/KeyPadlock.h"

#include "platform/engine/Tween.h"

namespace plexo {

void KeyPadlock::OpenPadLock() {
    if (!padLock) return;
    engine::Tweens::LocalMove(node(), padLock->node()->localPosition, 0.5f).OnComplete([this] {
        padLock->OpenPadLock();
        node()->SetActive(false);
    });
}

}  // namespace plexo
