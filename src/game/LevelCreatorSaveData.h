#pragma once
// The level record made by the studio's level editor, as the game reads it.
// Vectors are board units: slots 1.0 apart in x and z, the board centred on
// its origin, y is height.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace plexo::VeyData {

namespace PlexoVora {
struct VoraParticleData {
    engine::Vec3 position;
};
}  // namespace PlexoVora

namespace CreatorMode {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

struct PinData {
    engine::Vec3 Position;  // a slot centre
    bool IsLocked = false;  // the pin can never be picked
};

struct VoraData {
    engine::Vec3 Position;  // not read by the game
    // The rope's shape from one end (point 0) to the other (point 24).
    std::vector<PlexoVora::VoraParticleData> Particles;
};

struct ColumnData {
    engine::Vec3 Position;
};

struct ClampData {
    engine::Vec3 Position;
    engine::Quat Rotation;
};

struct KeyData {
    std::int32_t VoraIndex = 0;
};

struct LockSlotData {
    // Counted row by row from the highest row, left to right; negative = none.
    std::int32_t Index = 0;
};

struct GoldenVoraData {
    std::int32_t VoraIndex = 0;
};

struct VoraWidthData {
    std::int32_t VoraIndex = 0;
    float Scale = 0;
};

struct BaseCreatorSaveData {};

struct LevelCreatorSaveData : BaseCreatorSaveData {
    std::vector<PinData> pinsData;
    std::vector<VoraData> ropesData;
    std::vector<ColumnData> columnsData;
    std::vector<ClampData> clampsData;
    std::vector<KeyData> keysData;
    std::vector<LockSlotData> lockSlotsData;
    std::vector<GoldenVoraData> goldenRopesData;  // editor data
    std::vector<VoraWidthData> voraWidthsData;    // editor data
    bool useNearColors = false;                   // editor data
    bool useCustomNearColors = false;             // editor data
    std::vector<Color> customNearColors;          // editor data
    bool HasMoveCount = false;
    std::int32_t MoveCount = 0;
    bool HasTimeLimit = false;
    std::int32_t TimeLimit = 0;
    std::int32_t MapId = 0;  // MapId + 3 columns, MapId + 5 rows
};

// A named data asset of the engine.
struct BaseCreatorData {
    std::string name;
    virtual ~BaseCreatorData() = default;
};

template <typename TSaveData>
struct BaseLevelCreatorData : BaseCreatorData {
    TSaveData saveData;
    TSaveData& SaveData() { return saveData; }
    void SetData(TSaveData data) { saveData = std::move(data); }
};

struct LevelCreatorData : BaseLevelCreatorData<LevelCreatorSaveData> {};

// The engine's data-asset hook: the record parsed and checked (LevelAssets.cpp).
bool ParseAsset(std::string_view text, LevelCreatorData& out, std::string& error);

}  // namespace CreatorMode
}  // namespace plexo::VeyData

namespace plexo {
using VeyData::CreatorMode::LevelCreatorData;
using VeyData::CreatorMode::LevelCreatorSaveData;
}  // namespace plexo
