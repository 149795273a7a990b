#include "game/LevelRecordJson.h"

#include <cmath>
#include <limits>

#include "game/BoardMath.h"
#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::engine::Vec3, x, y, z);
PLEXO_JSON_RECORD(plexo::engine::Quat, x, y, z, w);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::Color, r, g, b, a);
PLEXO_JSON_RECORD(plexo::VeyData::PlexoVora::VoraParticleData, position);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::PinData, Position, IsLocked);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::VoraData, Position, Particles);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::ColumnData, Position);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::ClampData, Position, Rotation);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::KeyData, VoraIndex);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::LockSlotData, Index);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::GoldenVoraData, VoraIndex);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::VoraWidthData, VoraIndex, Scale);
PLEXO_JSON_RECORD(plexo::VeyData::CreatorMode::LevelCreatorSaveData, pinsData, ropesData, columnsData, clampsData,
                  keysData, lockSlotsData, goldenRopesData, voraWidthsData, useNearColors, useCustomNearColors,
                  customNearColors, HasMoveCount, MoveCount, HasTimeLimit, TimeLimit, MapId);

namespace plexo {

using namespace VeyData::CreatorMode;

std::string ParseLevelRecord(std::string_view text, LevelCreatorSaveData& out) {
    LevelCreatorSaveData record;
    std::string error;
    if (!json::TryFromJson(text, record, &error)) return "level record: " + (error.empty() ? "does not map" : error);
    out = std::move(record);
    return {};
}

std::string ValidateLevelRecord(const LevelCreatorSaveData& r) {
    const std::int32_t columns = BoardColumns(r.MapId), rows = BoardRows(r.MapId);
    // 8 x 10 is the largest board the game was tuned for; a little room above it
    // for the level tools, none for boards that would not fit on a screen.
    if (r.MapId < -2 || r.MapId > 12) return "MapId " + std::to_string(r.MapId) + " gives no playable board";
    const float xo = (columns - 1) / 2.0f, yo = (rows - 1) / 2.0f;
    auto onBoard = [&](engine::Vec3 p) {
        if (std::fabs(p.x) > 1000.0f || std::fabs(p.z) > 1000.0f) return false;
        SlotCoord s = SlotUnder(p, xo, yo);
        return s.x >= 0 && s.x < columns && s.y >= 0 && s.y < rows;
    };
    auto pinAt = [&](engine::Vec3 p) {
        for (const auto& pin : r.pinsData) {
            if (RoundHalfEven(static_cast<double>(pin.Position.x) - p.x) == 0 &&
                RoundHalfEven(static_cast<double>(pin.Position.z) - p.z) == 0)
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < r.pinsData.size(); ++i)
        if (!onBoard(r.pinsData[i].Position)) return "pinsData[" + std::to_string(i) + "]: pin off the board";
    for (std::size_t i = 0; i < r.ropesData.size(); ++i) {
        const auto& pts = r.ropesData[i].Particles;
        std::string at = "ropesData[" + std::to_string(i) + "]";
        if (pts.size() < static_cast<std::size_t>(kMinVoraPoints))
            return at + ": " + std::to_string(pts.size()) + " points, a rope needs at least " +
                   std::to_string(kMinVoraPoints);
        for (int end : {0, kMinVoraPoints - 1}) {
            engine::Vec3 p = pts[static_cast<std::size_t>(end)].position;
            if (!onBoard(p)) return at + ": point " + std::to_string(end) + " off the board";
            if (!pinAt(p)) return at + ": no pin under point " + std::to_string(end);
        }
    }
    for (std::size_t i = 0; i < r.columnsData.size(); ++i)
        if (!onBoard(r.columnsData[i].Position)) return "columnsData[" + std::to_string(i) + "]: column off the board";
    for (std::size_t i = 0; i < r.keysData.size(); ++i) {
        auto k = r.keysData[i].VoraIndex;
        if (k < 0 || static_cast<std::size_t>(k) >= r.ropesData.size())
            return "keysData[" + std::to_string(i) + "]: no rope " + std::to_string(k);
    }
    if (!r.keysData.empty() && r.clampsData.empty()) return "keysData: a key needs a clamp for its padlock";
    if (r.HasMoveCount && r.MoveCount < 0) return "MoveCount: negative";
    return {};
}

std::string LevelRecordToJson(const LevelCreatorSaveData& r) { return json::ToJson(r); }

}  // namespace plexo
