#pragma once
// Small hand-made boards for the gameplay tests: pins on slots, ropes laid
// straight between two slots (optionally arched so they lie over others).
#include <cmath>

#include "game/BoardMath.h"
#include "game/LevelCreatorSaveData.h"

namespace plexo::test {

struct LevelSketch {
    LevelCreatorSaveData r;
    float xo, yo;
    explicit LevelSketch(int mapId) {
        r.MapId = mapId;
        xo = (BoardColumns(mapId) - 1) / 2.0f;
        yo = (BoardRows(mapId) - 1) / 2.0f;
    }
    engine::Vec3 Slot(int c, int row) const { return SlotPosition(c, row, xo, yo); }
    int Pin(int c, int row, bool locked = false) {
        r.pinsData.push_back({Slot(c, row), locked});
        return static_cast<int>(r.pinsData.size()) - 1;
    }
    // A rope from slot a to slot b; arch lifts its middle (0 = flat).
    int Rope(int ac, int ar, int bc, int br, float arch = 0.0f) {
        VeyData::CreatorMode::VoraData v;
        engine::Vec3 a = Slot(ac, ar), b = Slot(bc, br);
        for (int k = 0; k < 25; ++k) {
            float t = k / 24.0f;
            engine::Vec3 p = a + (b - a) * t;
            p.y = arch * std::sin(3.14159265f * t);
            v.Particles.push_back({p});
        }
        r.ropesData.push_back(v);
        return static_cast<int>(r.ropesData.size()) - 1;
    }
};

}  // namespace plexo::test
