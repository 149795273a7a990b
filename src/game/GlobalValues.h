#pragma once
// Gameplay tuning constants. Units: seconds of game time, board units (one slot
// = 1.0), degrees. Values marked "not consulted" are kept because the level
// tools and the front end print them.
#include <cstdint>
#include <string>

namespace plexo {

struct GlobalValues {
    static constexpr float extrude_speed = 12.0f;      // not consulted
    static constexpr float vora_extrude_time = 0.4f;   // floor and factor of a collection flight's time
    static constexpr float voraLength = 2.936f;        // not consulted
    static constexpr float putDownTime = 0.3f;         // seconds a pin takes to settle on its slot
    static constexpr float putDownDis = 2.5f;          // not consulted
    static constexpr float map_1 = 55.0f;              // camera field of view by board size
    static constexpr float map_2 = 60.5f;
    static constexpr float map_3 = 68.2f;
    static constexpr float map_4 = 75.0f;
    static constexpr float map_5 = 82.0f;
    static constexpr float freezeTime = 10.0f;         // not consulted: the freeze booster reads the config
    static constexpr float vora_tension = 1.27f;       // stretch ratio above which a resting rope gives
    static constexpr float moving_vora_tension = 1.25f;  // held rope: length / this = new rest length
    static constexpr std::int32_t reward_win_coin_hard = 100;  // not consulted
    static constexpr std::int32_t refillPrice = 900;
    // Collision filters: low 16 bits = categories, high 16 bits = categories collided with.
    static constexpr std::int32_t padLockFilter = -65532;       // 0xFFFF0004: category 2, collides with all
    static constexpr std::int32_t midVoraFilter = -65535;       // 0xFFFF0001: category 0, collides with all
    static constexpr std::int32_t headVoraFilter = 536838144;   // 0x1FFF8000: category 15 vs 0-12
    static constexpr std::int32_t preHeadFilter = 536813568;    // 0x1FFF2000: category 13 vs 0-12
    static constexpr std::int32_t startCoin = 1000;
    static constexpr std::int32_t maxLevel = 950;
    static constexpr std::int32_t levelUnlockTimer = 730;
    static constexpr std::int32_t levelUnlockTimerForMoves = 501;

    // Set by the board at every build: half the board's width / depth less one half.
    static inline float x_offset = 0.0f;
    static inline float y_offset = 0.0f;
    static inline std::int32_t level_rate_show = 5;  // set at start, not consulted
    static inline std::string PadLock = "PadLock";   // set at start, not consulted

    static void Reset() {
        x_offset = 0.0f;
        y_offset = 0.0f;
        level_rate_show = 5;
        PadLock = "PadLock";
    }
};

static_assert(static_cast<std::uint32_t>(GlobalValues::padLockFilter) == 0xFFFF0004u);
static_assert(static_cast<std::uint32_t>(GlobalValues::midVoraFilter) == 0xFFFF0001u);
static_assert(static_cast<std::uint32_t>(GlobalValues::headVoraFilter) == 0x1FFF8000u);
static_assert(static_cast<std::uint32_t>(GlobalValues::preHeadFilter) == 0x1FFF2000u);

}  // namespace plexo
