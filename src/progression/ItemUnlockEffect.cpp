/*
 * Plays the unlock animation: StartEffect places all icons at the start point, then a routine
 * sends them off one by one, and each landing hides its icon and bumps the booster's anchor scale
 * up and back to 1.
 */
#include "progression/ItemUnlockEffect.h"

#include <algorithm>

#include "platform/engine/Tween.h"
#include "progression/ItemManager.h"

namespace plexo {

int ItemUnlockEffect::Slot(ItemType type) {
    // Moves is 8 and would clamp to 2, the Shuffle slot, so it is handled first.
    if (type == ItemType::Moves) return 3;
    return std::clamp(static_cast<int>(type), 0, 2);
}

void ItemUnlockEffect::StartEffect(ItemType type) {
    const std::string& sprite = ItemManager::itemData.GetItemUnit(type).smallIconSprite;
    for (Image& img : items) {
        img.sprite = sprite;
        img.position = startPoint;
        img.shown = true;
    }
    landed = 0;
    StartRoutine(EffectRoutine(Slot(type)));
}

engine::Routine ItemUnlockEffect::EffectRoutine(int slot) {
    const engine::Vec3 target = targetPoints[slot];
    for (int i = 0; i < kImages; ++i) {
        engine::Tweens::To([this, i] { return items[i].position; }, [this, i](engine::Vec3 p) { items[i].position = p; },
                           target, flyTime, this)
            .OnComplete([this, i, slot] {
                items[i].shown = false;
                ++landed;
                engine::Tweens::To([this, slot] { return targetScale[slot]; },
                                   [this, slot](float v) { targetScale[slot] = v; }, bumpScale, bumpTime, this)
                    .OnComplete([this, slot] {
                        engine::Tweens::To([this, slot] { return targetScale[slot]; },
                                           [this, slot](float v) { targetScale[slot] = v; }, 1.0f, bumpTime, this);
                    });
            });
        // Staggers the icons: they leave at about 0, 0.15 and 0.3 seconds and land at about 0.6,
        // 0.75 and 0.9.
        co_await engine::Wait(nextImageDelay);
    }
}

}  // namespace plexo
