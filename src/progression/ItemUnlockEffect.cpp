#include "progression/ItemUnlockEffect.h"

#include <algorithm>

#include "game/Tween.h"
#include "progression/ItemManager.h"

namespace plexo {

int ItemUnlockEffect::Slot(ItemType type) {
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
    Routines::Start(this, EffectRoutine(Slot(type)));
}

Routine ItemUnlockEffect::EffectRoutine(int slot) {
    const engine::Vec3 target = targetPoints[slot];
    for (int i = 0; i < kImages; ++i) {
        const engine::Vec3 from = items[i].position;
        Tweens::To(
            this, flyTime, Ease::OutQuad, [this, i, from, target](float f) { items[i].position = engine::Lerp(from, target, f); },
            [this, i, slot] {
                items[i].shown = false;
                ++landed;
                Tweens::To(
                    this, bumpTime, Ease::OutQuad,
                    [this, slot](float f) { targetScale[slot] = 1.0f + (bumpScale - 1.0f) * f; },
                    [this, slot] {
                        Tweens::To(this, bumpTime, Ease::OutQuad,
                                   [this, slot](float f) { targetScale[slot] = bumpScale + (1.0f - bumpScale) * f; });
                    });
            });
        co_await Wait(nextImageDelay);
    }
}

}  // namespace plexo
