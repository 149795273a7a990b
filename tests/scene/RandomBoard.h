/*
 * Makes a level record from a seed, with pins on shuffled slots and a curved rope between two pins
 * for each requested rope. All choices come from one generator, so adding, removing or reordering
 * a draw changes the boards that existing seeds give.
 */
#pragma once
// Random tangled boards for the collection checks and benchmarks: pins on
// distinct slots (some shared by several ropes), ropes as wavy arched curves
// of 25 points between their two pins.
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "game/BoardMath.h"
#include "game/LevelCreatorSaveData.h"

namespace plexo::test {

inline LevelCreatorSaveData RandomBoard(unsigned seed, int ropeCount, int mapId = 5, float sharePin = 0.25f) {
    std::mt19937 rng(seed);
    LevelCreatorSaveData r;
    r.MapId = mapId;
    const int cols = BoardColumns(mapId), rows = BoardRows(mapId);
    const float xo = (cols - 1) / 2.0f, yo = (rows - 1) / 2.0f;
    std::vector<std::pair<int, int>> free;
    for (int c = 0; c < cols; ++c)
        for (int w = 0; w < rows; ++w) free.emplace_back(c, w);
    std::shuffle(free.begin(), free.end(), rng);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto newPin = [&]() -> int {
        // Once the slots run out, an existing pin is reused. The remainder keeps the index in
        // range should rounding bring the product up to the pin count.
        if (free.empty()) return static_cast<int>(u(rng) * static_cast<float>(r.pinsData.size())) % static_cast<int>(r.pinsData.size());
        auto [c, w] = free.back();
        free.pop_back();
        r.pinsData.push_back({SlotPosition(c, w, xo, yo), false});
        return static_cast<int>(r.pinsData.size()) - 1;
    };
    for (int i = 0; i < ropeCount; ++i) {
        // Only this end is shared by chance; the other asks for a new pin.
        int a = (!r.pinsData.empty() && u(rng) < sharePin) ? static_cast<int>(u(rng) * r.pinsData.size()) % static_cast<int>(r.pinsData.size()) : newPin();
        int b = newPin();
        if (a == b) b = newPin();
        engine::Vec3 pa = r.pinsData[static_cast<std::size_t>(a)].Position, pb = r.pinsData[static_cast<std::size_t>(b)].Position;
        engine::Vec3 d = pb - pa;
        float len = std::sqrt(d.x * d.x + d.z * d.z);
        // Both ends can be the same pin when slots have run out, so zero length takes a fixed
        // direction instead of dividing by zero.
        engine::Vec3 side = len > 0 ? engine::Vec3{-d.z / len, 0, d.x / len} : engine::Vec3{1, 0, 0};
        float bend = (u(rng) - 0.5f) * 2.5f, wave = (u(rng) - 0.5f) * 0.8f, arch = u(rng) * 0.6f;
        VeyData::CreatorMode::VoraData v;
        for (int k = 0; k < 25; ++k) {
            // Both sines are zero at t = 0 and, within rounding, at t = 1, so the ends stay on
            // their pins.
            float t = k / 24.0f, s = std::sin(3.14159265f * t);
            engine::Vec3 p = pa + d * t + side * (bend * s + wave * std::sin(6.2831853f * t));
            p.y = arch * s;
            v.Particles.push_back({p});
        }
        r.ropesData.push_back(v);
    }
    return r;
}

}  // namespace plexo::test
