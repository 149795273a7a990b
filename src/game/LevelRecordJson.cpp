/*
 * Reads level JSON into a record, checks the record against the board it describes, and writes a
 * record back as JSON. Parsing and validation are separate steps; each returns an empty string on
 * success or a message on failure. Validation stops at the first problem and goes from the board
 * size to the list sizes, then the pins, the ropes that must end on those pins, and last the
 * columns, clamps, keys and limits.
 */
#include "game/LevelRecordJson.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "game/BoardMath.h"
#include "game/NodeManager.h"
#include "platform/rope/RopeBlueprint.h"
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
    // Parsed into a local record first, so a failed parse leaves the caller's record untouched.
    LevelCreatorSaveData record;
    std::string error;
    if (!json::TryFromJson(text, record, &error)) return "level record: " + (error.empty() ? "does not map" : error);
    out = std::move(record);
    return {};
}

namespace {

using Limits = LevelRecordLimits;

// Ties the limits to the code that depends on them: raising the rope points or the largest board
// without the blueprint's slots or the node pool stops the build.
static_assert(Limits::kMaxVoraPoints == rope::RopeBlueprint::kSlotsPerRope);
static_assert(BoardColumns(Limits::kMaxMapId) * BoardRows(Limits::kMaxMapId) == NodeManager::kInitialPool);
static_assert(Limits::kMinVoraPoints == 25, "the game reads point 24 as a rope's far end");

std::string Num(double v) {
    char buf[32];
    // %g keeps six significant digits, so even a long result such as -1.23457e-308 fits the
    // buffer.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string PointText(engine::Vec3 p) { return "(" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")"; }

std::string Member(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// The board the record states, and how far its points may lie.
struct Board {
    std::int32_t columns = 0, rows = 0;
    // Distance from the centre to the outermost slot centres, xo along x and yo along z. With 5
    // columns xo is 2, so the slot centres run from x = -2 to x = 2.
    float xo = 0, yo = 0;

    std::size_t Slots() const { return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows); }
    std::string Size() const { return std::to_string(columns) + " x " + std::to_string(rows); }

    // Reach is wider than the board by a margin in x and z, so a point can pass here and still
    // fail OnSlot. A NaN or infinite coordinate fails, which lets later steps round and subtract
    // it.
    bool InReach(engine::Vec3 p) const {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
               std::fabs(p.x) <= xo + Limits::kReachBeyondSlots && std::fabs(p.z) <= yo + Limits::kReachBeyondSlots &&
               p.y >= Limits::kMinHeight && p.y <= Limits::kMaxHeight;
    }
    std::string OutOfReach(const std::string& member, engine::Vec3 p) const {
        return member + " " + PointText(p) + " is not a finite point within the board's reach (x within ±" +
               Num(xo + Limits::kReachBeyondSlots) + ", z within ±" + Num(yo + Limits::kReachBeyondSlots) +
               ", y within " + Num(Limits::kMinHeight) + " … " + Num(Limits::kMaxHeight) + ")";
    }
    // Only called for points in reach, so the slot numbers stay small.
    bool OnSlot(engine::Vec3 p) const {
        // The slot's y is a row number, not a height, so it is compared with rows.
        SlotCoord s = SlotUnder(p, xo, yo);
        return s.x >= 0 && s.x < columns && s.y >= 0 && s.y < rows;
    }
};

}  // namespace

std::string ValidateLevelRecord(const LevelCreatorSaveData& r) {
    // Comes before everything else because the columns, the rows and every later bound are derived
    // from MapId.
    if (r.MapId < Limits::kMinMapId || r.MapId > Limits::kMaxMapId)
        return "MapId " + std::to_string(r.MapId) + " gives no playable board (" + std::to_string(Limits::kMinMapId) +
               " … " + std::to_string(Limits::kMaxMapId) + ")";
    Board b;
    b.columns = BoardColumns(r.MapId);
    b.rows = BoardRows(r.MapId);
    // Dividing by 2.0f keeps the half for an even count: 6 columns give 2.5, where integer
    // division would give 2 and shift the slots.
    b.xo = (b.columns - 1) / 2.0f;
    b.yo = (b.rows - 1) / 2.0f;

    // Counts first: a file with a million ropes is refused before any is looked at.
    struct Count {
        const char* member;
        std::size_t size;
        const char* what;
    } counts[] = {
        {"pinsData", r.pinsData.size(), "pins"},          {"ropesData", r.ropesData.size(), "ropes"},
        {"columnsData", r.columnsData.size(), "columns"}, {"clampsData", r.clampsData.size(), "clamps"},
        {"lockSlotsData", r.lockSlotsData.size(), "blocked slots"},
    };
    // Each list is held to the slot count on its own, not to a shared total: a board of 5 x 7 has
    // 35 slots, so 36 pins are refused, while 35 pins and 35 ropes pass this step.
    for (const auto& c : counts)
        if (c.size > b.Slots())
            return std::string(c.member) + ": " + std::to_string(c.size) + " " + c.what + ", more than the " +
                   std::to_string(b.Slots()) + " slots of a " + b.Size() + " board";
    // Keys are bounded by the ropes instead of the slots, since each key refers to a rope by
    // index.
    if (r.keysData.size() > r.ropesData.size())
        return "keysData: " + std::to_string(r.keysData.size()) + " keys for " + std::to_string(r.ropesData.size()) +
               " ropes";

    // The pins go before the ropes because pinAt compares rope ends with pin positions, which must
    // be known to be finite by then.
    for (std::size_t i = 0; i < r.pinsData.size(); ++i) {
        engine::Vec3 p = r.pinsData[i].Position;
        if (!b.InReach(p)) return b.OutOfReach(Member("pinsData", i) + ".Position", p);
        if (!b.OnSlot(p)) return Member("pinsData", i) + ".Position " + PointText(p) + ": pin off the board";
    }
    // A pin matches when its distance in x and in z both round to zero; height is ignored. A rope
    // end 0.4 away along x still counts as on the pin, one 0.6 away does not.
    auto pinAt = [&](engine::Vec3 p) {
        for (const auto& pin : r.pinsData) {
            if (RoundHalfEven(static_cast<double>(pin.Position.x) - p.x) == 0 &&
                RoundHalfEven(static_cast<double>(pin.Position.z) - p.z) == 0)
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < r.ropesData.size(); ++i) {
        const auto& rope = r.ropesData[i];
        const auto& pts = rope.Particles;
        const std::string at = Member("ropesData", i);
        // Must come before the end check below, which indexes point 24 directly and would read
        // past the end of a shorter rope.
        if (pts.size() < static_cast<std::size_t>(Limits::kMinVoraPoints))
            return at + ": " + std::to_string(pts.size()) + " points, a rope needs at least " +
                   std::to_string(Limits::kMinVoraPoints);
        if (pts.size() > static_cast<std::size_t>(Limits::kMaxVoraPoints))
            return at + ": " + std::to_string(pts.size()) + " points, a rope has at most " +
                   std::to_string(Limits::kMaxVoraPoints);
        if (!b.InReach(rope.Position)) return b.OutOfReach(at + ".Position", rope.Position);
        // Every point, not just the ends: one far point makes the rope's
        // length (and so its tension) meaningless.
        for (std::size_t k = 0; k < pts.size(); ++k)
            if (!b.InReach(pts[k].position))
                return b.OutOfReach(at + ".Particles[" + std::to_string(k) + "].position", pts[k].position);
        // The ends are points 0 and 24 whatever the rope's length; any point after 24 only has to
        // be within reach. Each end needs both a slot and a pin.
        for (int end : {0, Limits::kMinVoraPoints - 1}) {
            engine::Vec3 p = pts[static_cast<std::size_t>(end)].position;
            if (!b.OnSlot(p)) return at + ": point " + std::to_string(end) + " " + PointText(p) + " off the board";
            if (!pinAt(p)) return at + ": no pin under point " + std::to_string(end) + " " + PointText(p);
        }
    }
    for (std::size_t i = 0; i < r.columnsData.size(); ++i) {
        engine::Vec3 p = r.columnsData[i].Position;
        if (!b.InReach(p)) return b.OutOfReach(Member("columnsData", i) + ".Position", p);
        if (!b.OnSlot(p)) return Member("columnsData", i) + ".Position " + PointText(p) + ": column off the board";
    }
    for (std::size_t i = 0; i < r.clampsData.size(); ++i) {
        const auto& c = r.clampsData[i];
        // Unlike a pin or a column, a clamp only has to be within reach, not on a slot.
        if (!b.InReach(c.Position)) return b.OutOfReach(Member("clampsData", i) + ".Position", c.Position);
        const engine::Quat q = c.Rotation;
        const double len = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                                     static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
        // The isfinite test is needed for NaN: comparing NaN with the tolerance is false, so the
        // second test alone would let it through. The unrotated quaternion (0, 0, 0, 1) has length
        // exactly 1.
        if (!std::isfinite(len) || std::fabs(len - 1.0) > Limits::kRotationLengthTolerance)
            return Member("clampsData", i) + ".Rotation (" + Num(q.x) + ", " + Num(q.y) + ", " + Num(q.z) + ", " +
                   Num(q.w) + ") is not a rotation (a quaternion of length 1)";
    }
    for (std::size_t i = 0; i < r.keysData.size(); ++i) {
        auto k = r.keysData[i].VoraIndex;
        // Rope indexes start at 0: with 3 ropes, 0 to 2 pass, while 3 and -1 are refused.
        if (k < 0 || static_cast<std::size_t>(k) >= r.ropesData.size())
            return Member("keysData", i) + ": no rope " + std::to_string(k);
    }
    // One clamp is enough here, however many keys there are.
    if (!r.keysData.empty() && r.clampsData.empty()) return "keysData: a key needs a clamp for its padlock";
    // The number is checked only when its flag is set, so a record without a move limit may keep
    // the default 0.
    if (r.HasMoveCount && (r.MoveCount < 1 || r.MoveCount > Limits::kMaxMoveCount))
        return "MoveCount " + std::to_string(r.MoveCount) + ": a move limit is 1 … " +
               std::to_string(Limits::kMaxMoveCount) + " moves";
    // Covers the record's own value only; LevelManager::SetTimeConfig may replace it after
    // loading.
    if (r.HasTimeLimit && (r.TimeLimit < 1 || r.TimeLimit > Limits::kMaxTimeLimit))
        return "TimeLimit " + std::to_string(r.TimeLimit) + ": a time limit is 1 … " +
               std::to_string(Limits::kMaxTimeLimit) + " seconds";
    return {};
}

// Writes the record as it stands, without validating it first.
std::string LevelRecordToJson(const LevelCreatorSaveData& r) { return json::ToJson(r); }

}  // namespace plexo
