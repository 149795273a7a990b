#pragma once
// The fly-in of a newly unlocked booster: icons fly from the popup to the
// booster's place in the bar, which bumps as each one lands.
#include <array>
#include <string>

#include "platform/engine/Behaviour.h"
#include "progression/ItemType.h"

namespace plexo {

class ItemUnlockEffect : public engine::Behaviour {
public:
    static constexpr int kImages = 3;
    static constexpr float flyTime = 0.6f;
    static constexpr float bumpTime = 0.1f;
    static constexpr float bumpScale = 1.15f;
    static constexpr float nextImageDelay = 0.15f;

    // Anchor slot of a kind: Moves 3; otherwise the kind's value clamped to
    // 0..2 (Scissors 0, Freeze 1, Shuffle 2).
    static int Slot(ItemType type);

    void StartEffect(ItemType type);

    // Scene values: where the icons start, the four booster anchors.
    engine::Vec3 startPoint;
    std::array<engine::Vec3, 4> targetPoints{};
    // What is shown.
    struct Image {
        std::string sprite;
        engine::Vec3 position;
        bool shown = false;
    };
    std::array<Image, kImages> items{};
    std::array<float, 4> targetScale{1.0f, 1.0f, 1.0f, 1.0f};
    int landed = 0;  // icons arrived in the current effect

private:
    engine::Routine EffectRoutine(int slot);
};

}  // namespace plexo
