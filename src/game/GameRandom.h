#pragma once
// The one source of chance in a level (which pin flies when both have as many
// ropes). Seeded, so a scripted playthrough repeats exactly.
#include <cstdint>
#include <random>

namespace plexo {

struct GameRandom {
    static constexpr std::uint32_t kDefaultSeed = 20260101u;
    static inline std::uint32_t seed = kDefaultSeed;
    static inline std::mt19937 engine{kDefaultSeed};
    static bool Coin() { return (engine() & 1u) != 0u; }
    static void Seed(std::uint32_t s) {
        seed = s;
        engine.seed(s);
    }
    // Every level build starts the draws over from the run's seed, so a level
    // plays the same whatever was drawn on the boards before it.
    static void Restart() { engine.seed(seed); }
    static void Reset() { Seed(kDefaultSeed); }
};

}  // namespace plexo
