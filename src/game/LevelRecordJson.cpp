#include "game/LevelRecordJson.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/BoardMath.h"

namespace plexo {
namespace {

using nlohmann::json;
using namespace VeyData::CreatorMode;
using VeyData::PlexoVora::VoraParticleData;

struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ParseError{(path.empty() ? std::string("level record") : path) + ": " + what};
}

std::string Member(const std::string& path, const char* name) {
    return path.empty() ? std::string(name) : path + "." + name;
}

// Every reader is declared before the templates that call them.
void Read(const json& j, const std::string& path, float& out);
void Read(const json& j, const std::string& path, std::int32_t& out);
void Read(const json& j, const std::string& path, bool& out);
void Read(const json& j, const std::string& path, engine::Vec3& v);
void Read(const json& j, const std::string& path, engine::Quat& q);
void Read(const json& j, const std::string& path, Color& c);
void Read(const json& j, const std::string& path, VoraParticleData& p);
void Read(const json& j, const std::string& path, PinData& p);
void Read(const json& j, const std::string& path, VoraData& v);
void Read(const json& j, const std::string& path, ColumnData& c);
void Read(const json& j, const std::string& path, ClampData& c);
void Read(const json& j, const std::string& path, KeyData& k);
void Read(const json& j, const std::string& path, LockSlotData& k);
void Read(const json& j, const std::string& path, GoldenVoraData& k);
void Read(const json& j, const std::string& path, VoraWidthData& k);
void Read(const json& j, const std::string& path, LevelCreatorSaveData& r);
template <typename T>
void Read(const json& j, const std::string& path, std::vector<T>& out);

void Read(const json& j, const std::string& path, float& out) {
    if (!j.is_number()) Fail(path, "expected a number");
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(path, "number out of range");
    out = static_cast<float>(v);
}

void Read(const json& j, const std::string& path, std::int32_t& out) {
    if (!j.is_number()) Fail(path, "expected an integer");
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (v != std::floor(v)) Fail(path, "expected an integer");
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            Fail(path, "integer out of range");
        out = static_cast<std::int32_t>(v);
        return;
    }
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) Fail(path, "integer out of range");
        out = static_cast<std::int32_t>(v);
        return;
    }
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        Fail(path, "integer out of range");
    out = static_cast<std::int32_t>(v);
}

void Read(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    out = j.get<bool>();
}

template <typename F>
void Object(const json& j, const std::string& path, F&& fields) {
    if (!j.is_object()) Fail(path, "expected an object");
    fields();
}

template <typename T>
void Field(const json& j, const std::string& path, const char* name, T& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    Read(*it, Member(path, name), out);
}

void Read(const json& j, const std::string& path, engine::Vec3& v) {
    Object(j, path, [&] {
        Field(j, path, "x", v.x);
        Field(j, path, "y", v.y);
        Field(j, path, "z", v.z);
    });
}

void Read(const json& j, const std::string& path, engine::Quat& q) {
    Object(j, path, [&] {
        Field(j, path, "x", q.x);
        Field(j, path, "y", q.y);
        Field(j, path, "z", q.z);
        Field(j, path, "w", q.w);
    });
}

void Read(const json& j, const std::string& path, Color& c) {
    Object(j, path, [&] {
        Field(j, path, "r", c.r);
        Field(j, path, "g", c.g);
        Field(j, path, "b", c.b);
        Field(j, path, "a", c.a);
    });
}

void Read(const json& j, const std::string& path, VoraParticleData& p) {
    Object(j, path, [&] { Field(j, path, "position", p.position); });
}

void Read(const json& j, const std::string& path, PinData& p) {
    Object(j, path, [&] {
        Field(j, path, "Position", p.Position);
        Field(j, path, "IsLocked", p.IsLocked);
    });
}

template <typename T>
void Read(const json& j, const std::string& path, std::vector<T>& out) {
    if (!j.is_array()) Fail(path, "expected an array");
    out.clear();
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        T item{};
        Read(j[i], path + "[" + std::to_string(i) + "]", item);
        out.push_back(std::move(item));
    }
}

void Read(const json& j, const std::string& path, VoraData& v) {
    Object(j, path, [&] {
        Field(j, path, "Position", v.Position);
        Field(j, path, "Particles", v.Particles);
    });
}

void Read(const json& j, const std::string& path, ColumnData& c) {
    Object(j, path, [&] { Field(j, path, "Position", c.Position); });
}

void Read(const json& j, const std::string& path, ClampData& c) {
    Object(j, path, [&] {
        Field(j, path, "Position", c.Position);
        Field(j, path, "Rotation", c.Rotation);
    });
}

void Read(const json& j, const std::string& path, KeyData& k) {
    Object(j, path, [&] { Field(j, path, "VoraIndex", k.VoraIndex); });
}

void Read(const json& j, const std::string& path, LockSlotData& k) {
    Object(j, path, [&] { Field(j, path, "Index", k.Index); });
}

void Read(const json& j, const std::string& path, GoldenVoraData& k) {
    Object(j, path, [&] { Field(j, path, "VoraIndex", k.VoraIndex); });
}

void Read(const json& j, const std::string& path, VoraWidthData& k) {
    Object(j, path, [&] {
        Field(j, path, "VoraIndex", k.VoraIndex);
        Field(j, path, "Scale", k.Scale);
    });
}

void Read(const json& j, const std::string& path, LevelCreatorSaveData& r) {
    Object(j, path, [&] {
        Field(j, path, "pinsData", r.pinsData);
        Field(j, path, "ropesData", r.ropesData);
        Field(j, path, "columnsData", r.columnsData);
        Field(j, path, "clampsData", r.clampsData);
        Field(j, path, "keysData", r.keysData);
        Field(j, path, "lockSlotsData", r.lockSlotsData);
        Field(j, path, "goldenRopesData", r.goldenRopesData);
        Field(j, path, "voraWidthsData", r.voraWidthsData);
        Field(j, path, "useNearColors", r.useNearColors);
        Field(j, path, "useCustomNearColors", r.useCustomNearColors);
        Field(j, path, "customNearColors", r.customNearColors);
        Field(j, path, "HasMoveCount", r.HasMoveCount);
        Field(j, path, "MoveCount", r.MoveCount);
        Field(j, path, "HasTimeLimit", r.HasTimeLimit);
        Field(j, path, "TimeLimit", r.TimeLimit);
        Field(j, path, "MapId", r.MapId);
    });
}

}  // namespace

std::string ParseLevelRecord(std::string_view text, LevelCreatorSaveData& out) {
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "level record: not valid JSON";
    LevelCreatorSaveData record;
    try {
        Read(doc, "", record);
    } catch (const ParseError& e) {
        return e.message;
    } catch (const json::exception& e) {
        return std::string("level record: ") + e.what();
    }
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

std::string LevelRecordToJson(const LevelCreatorSaveData& r, int indent) {
    // nlohmann's object sorts keys; an ordered_json keeps declaration order.
    nlohmann::ordered_json o;
    auto vec = [](engine::Vec3 v) { return nlohmann::ordered_json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; };
    auto list = [](auto& items, auto one) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const auto& it : items) a.push_back(one(it));
        return a;
    };
    o["pinsData"] = list(r.pinsData, [&](const PinData& p) {
        return nlohmann::ordered_json{{"Position", vec(p.Position)}, {"IsLocked", p.IsLocked}};
    });
    o["ropesData"] = list(r.ropesData, [&](const VoraData& v) {
        nlohmann::ordered_json pts = nlohmann::ordered_json::array();
        for (const auto& p : v.Particles) pts.push_back(nlohmann::ordered_json{{"position", vec(p.position)}});
        return nlohmann::ordered_json{{"Position", vec(v.Position)}, {"Particles", pts}};
    });
    o["columnsData"] = list(r.columnsData, [&](const ColumnData& c) {
        return nlohmann::ordered_json{{"Position", vec(c.Position)}};
    });
    o["clampsData"] = list(r.clampsData, [&](const ClampData& c) {
        return nlohmann::ordered_json{
            {"Position", vec(c.Position)},
            {"Rotation", {{"x", c.Rotation.x}, {"y", c.Rotation.y}, {"z", c.Rotation.z}, {"w", c.Rotation.w}}}};
    });
    o["keysData"] = list(r.keysData, [](const KeyData& k) { return nlohmann::ordered_json{{"VoraIndex", k.VoraIndex}}; });
    o["lockSlotsData"] = list(r.lockSlotsData, [](const LockSlotData& k) { return nlohmann::ordered_json{{"Index", k.Index}}; });
    o["goldenRopesData"] =
        list(r.goldenRopesData, [](const GoldenVoraData& k) { return nlohmann::ordered_json{{"VoraIndex", k.VoraIndex}}; });
    o["voraWidthsData"] = list(r.voraWidthsData, [](const VoraWidthData& k) {
        return nlohmann::ordered_json{{"VoraIndex", k.VoraIndex}, {"Scale", k.Scale}};
    });
    o["useNearColors"] = r.useNearColors;
    o["useCustomNearColors"] = r.useCustomNearColors;
    o["customNearColors"] = list(r.customNearColors, [](const Color& c) {
        return nlohmann::ordered_json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    });
    o["HasMoveCount"] = r.HasMoveCount;
    o["MoveCount"] = r.MoveCount;
    o["HasTimeLimit"] = r.HasTimeLimit;
    o["TimeLimit"] = r.TimeLimit;
    o["MapId"] = r.MapId;
    return o.dump(indent);
}

}  // namespace plexo
