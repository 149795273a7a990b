#pragma once
// The one source of chance in a level (which pin flies when both have as many
// ropes). Seeded, so a scripted playthrough repeats exactly.
#include <cstdint>
#include <random>

namespace plexo {

struct GameRandom {
    static inline std::mt19937 engine{20260101u};
    static bool Coin() { return (engine() & 1u) != 0u; }
    static void Seed(std::uint32_t s) { engine.seed(s); }
    static void Reset() { engine.seed(20260101u); }
};

}  // namespace plexo
