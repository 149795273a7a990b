/*
 * Converts between the slot-based layout and the game's level record, in both directions. On the
 * way out, start shapes are built for the ropes, shapes are stored with the pins and other pieces
 * as a record, and the record is written as JSON. On the way back, positions are matched to slots
 * and pins again, and the rope heights at each crossing decide which rope lies on top. Rope order
 * matters throughout: later ropes start above earlier ones, and keys refer to ropes by index.
 */
#include "RecordIO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Geometry.h"
#include "Rules.h"

namespace plexo::levels {

// Rounds to thousandths. A tiny negative such as -0.0003 rounds to negative zero, which the second
// line turns into plain 0.
float Quantize(float v) {
    float q = std::round(v * 1000.0f) / 1000.0f;
    return q == 0.0f ? 0.0f : q;
}

// Ropes are handled in index order, because the lift of rope i is measured on top of the finished
// bumps of the ropes before it. If rope 1 crosses rope 0 it rises to 0.24, and a rope 2 crossing
// rope 1 at that same spot rises to 0.48.
std::vector<Shape> DropShapes(const Layout& l) {
    Rules rules(l);
    State s = rules.Initial();
    const float lift = 0.24f, halfWidth = 0.28f;
    std::vector<Shape> out;
    // Height of rope j's drop shape at fraction u along it.
    std::vector<std::vector<std::pair<float, float>>> bumps(l.ropes.size());  // (fraction, height)
    // The highest bump wins; bumps are not added up. Each is a raised cosine, full at its middle
    // and zero at distance w: a 0.24 bump of half width 0.28 is 0.12 high at distance 0.14. The
    // fraction is multiplied by len so that widths are in board units on ropes of any length.
    auto heightAt = [&](std::size_t rope, float u, float len) {
        float h = 0;
        for (auto [f, bh] : bumps[rope]) {
            float d = std::fabs(u - f) * len;
            // The test is on height alone, so a third stacked lift (3 * 0.24 = 0.72) takes the
            // wide form too.
            const float w = bh > 0.5f ? 0.6f : halfWidth;  // the padlock's bump is wider
            if (d < w) h = std::max(h, bh * 0.5f * (1 + std::cos(3.14159265f * d / w)));
        }
        return h;
    };
    for (std::size_t i = 0; i < l.ropes.size(); ++i) {
        const RopeDef& r = l.ropes[i];
        V2 A = rules.PinPos(s, r.a), B = rules.PinPos(s, r.b);
        float len = Distance(A, B);
        for (std::size_t j = 0; j < i; ++j) {
            if (!rules.Crosses(s, static_cast<int>(i), static_cast<int>(j))) continue;
            const RopeDef& q = l.ropes[j];
            V2 C = rules.PinPos(s, q.a), D = rules.PinPos(s, q.b);
            V2 X = CrossPoint(A, B, C, D);
            float ui = Distance(A, X) / len, uj = Distance(C, X) / Distance(C, D);
            // Each rope needs its own fraction for the same crossing point: uj reads the height of
            // the lower rope there, and ui places the bump on this one.
            bumps[i].push_back({ui, heightAt(j, uj, Distance(C, D)) + lift});
        }
        // A rope laid over the padlock drops onto its top.
        if (l.padlock && PointSegmentDistance(l.padlock->centre, A, B) < 0.2f)
            bumps[i].push_back({Distance(A, l.padlock->centre) / len, 0.8f});
        Shape sh;
        for (int k = 0; k < 25; ++k) {
            float u = static_cast<float>(k) / 24.0f;
            // The ends are held at board height even when a crossing close to a pin would lift
            // them.
            float y = (k == 0 || k == 24) ? 0.0f : heightAt(i, u, len);
            sh.push_back({A.x + (B.x - A.x) * u, y, A.z + (B.z - A.z) * u});
        }
        out.push_back(std::move(sh));
    }
    return out;
}

// Returns pairs of (upper, lower) rope indices. Expects one shape per rope, in the same order as
// l.ropes. Which pairs count is decided by the straight pin-to-pin segments; the shapes only
// settle who is on top, at the first chain crossing found when walking rope i from its point 0.
std::vector<std::pair<int, int>> OverFromShapes(const Layout& l, const std::vector<Shape>& shapes,
                                                std::vector<std::pair<int, int>>* unclear) {
    Rules rules(l);
    State s = rules.Initial();
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < l.ropes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const int ii = static_cast<int>(i), jj = static_cast<int>(j);
            if (!rules.Crosses(s, ii, jj)) continue;
            const Shape &a = shapes[i], &b = shapes[j];
            float ya = 0, yb = 0;
            bool found = false;
            for (std::size_t p = 0; p + 1 < a.size() && !found; ++p)
                for (std::size_t q = 0; q + 1 < b.size() && !found; ++q) {
                    V2 A{a[p].x, a[p].z}, B{a[p + 1].x, a[p + 1].z}, C{b[q].x, b[q].z}, D{b[q + 1].x, b[q + 1].z};
                    if (!SegmentsCross(A, B, C, D)) continue;
                    V2 X = CrossPoint(A, B, C, D);
                    // The lower bound guards against two chain points that coincide. The fraction
                    // then interpolates the height: from 0.20 to 0.28 at ta = 0.25 gives 0.22.
                    float ta = Distance(A, X) / std::max(1e-6f, Distance(A, B));
                    float tb = Distance(C, X) / std::max(1e-6f, Distance(C, D));
                    ya = a[p].y + (a[p + 1].y - a[p].y) * ta;
                    yb = b[q].y + (b[q + 1].y - b[q].y) * tb;
                    found = true;
                }
            // With no crossing to read, the later rope is taken as the upper one, the same order
            // in which DropShapes stacks them.
            if (!found) {
                if (unclear) unclear->push_back({ii, jj});
                out.push_back({ii, jj});
                continue;
            }
            // Equal heights also go to the later rope.
            out.push_back(ya >= yb ? std::pair{ii, jj} : std::pair{jj, ii});
        }
    return out;
}

// Needs a non-empty shape for each rope, since its first and last points are overwritten below.
// Pins and ropes keep their order, so the indices used by the key ropes stay valid in the record.
LevelCreatorSaveData ToRecord(const Layout& l, const std::vector<Shape>& shapes) {
    using namespace VeyData::CreatorMode;
    LevelCreatorSaveData r;
    for (const PinDef& p : l.pins) {
        V2 c = l.board.Centre(p.slot);
        r.pinsData.push_back({{c.x, 0, c.z}, p.locked});
    }
    for (std::size_t i = 0; i < l.ropes.size(); ++i) {
        VoraData v;
        for (const auto& p : shapes[i]) v.Particles.push_back({{Quantize(p.x), Quantize(p.y), Quantize(p.z)}});
        // Both ends exactly on their slot centres, where the pins stand.
        V2 a = l.board.Centre(l.pins[static_cast<std::size_t>(l.ropes[i].a)].slot);
        V2 b = l.board.Centre(l.pins[static_cast<std::size_t>(l.ropes[i].b)].slot);
        // FromRecord finds a rope's pins from these two points and accepts an error below 1/1000,
        // so an end that had drifted off its slot would make the record unreadable.
        v.Particles.front().position = {a.x, 0, a.z};
        v.Particles.back().position = {b.x, 0, b.z};
        r.ropesData.push_back(std::move(v));
    }
    for (const Slot& c : l.columns) {
        V2 p = l.board.Centre(c);
        r.columnsData.push_back({{p.x, 0, p.z}});
    }
    if (l.padlock) {
        // A turn about the vertical axis as a quaternion uses half the angle, hence 360 rather
        // than 180. A yaw of 90 degrees gives half = 0.785, and both y and w become 0.707.
        float half = l.padlock->yaw * 3.14159265f / 360.0f;
        ClampData cd;
        cd.Position = {l.padlock->centre.x, 0, l.padlock->centre.z};
        cd.Rotation = {0, Quantize(std::sin(half)), 0, Quantize(std::cos(half))};
        r.clampsData.push_back(cd);
    }
    for (int k : l.keyRopes) r.keysData.push_back({k});
    for (const Slot& b : l.blocked) r.lockSlotsData.push_back({l.board.LockIndex(b)});
    r.HasMoveCount = l.hasMoveCount;
    r.MoveCount = l.moveCount;
    r.HasTimeLimit = l.hasTimeLimit;
    r.TimeLimit = l.timeLimit;
    r.MapId = l.board.mapId;
    return r;
}

namespace {
// Writes the shortest text for three decimals: 1.500 becomes 1.5.
void Num(std::string& o, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(Quantize(v)));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The decimal point stops the zero stripping, so 10.000 becomes "10." and then 10, not 1.
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    o += s;
}
void Vec(std::string& o, const engine::Vec3& v) {
    o += "{\"x\":";
    Num(o, v.x);
    o += ",\"y\":";
    Num(o, v.y);
    o += ",\"z\":";
    Num(o, v.z);
    o += "}";
}
const char* Bool(bool b) { return b ? "true" : "false"; }
// Writes each item with `write`, comma-separated.
template <class T, class Write>
void List(std::string& o, const std::vector<T>& items, Write write) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) o += ",";
        write(items[i]);
    }
}
}  // namespace

// Builds the text by hand so that member order and number format are fixed. The lambdas append to
// the same string o that List puts the commas in.
std::string RecordJson(const LevelCreatorSaveData& r) {
    std::string o = "{\"pinsData\":[";
    List(o, r.pinsData, [&](const auto& p) {
        o += "{\"Position\":";
        Vec(o, p.Position);
        o += ",\"IsLocked\":";
        o += Bool(p.IsLocked);
        o += "}";
    });
    o += "],\"ropesData\":[";
    List(o, r.ropesData, [&](const auto& v) {
        o += "{\"Position\":";
        Vec(o, v.Position);
        o += ",\"Particles\":[";
        List(o, v.Particles, [&](const auto& p) {
            o += "{\"position\":";
            Vec(o, p.position);
            o += "}";
        });
        o += "]}";
    });
    o += "],\"columnsData\":[";
    List(o, r.columnsData, [&](const auto& c) {
        o += "{\"Position\":";
        Vec(o, c.Position);
        o += "}";
    });
    o += "],\"clampsData\":[";
    List(o, r.clampsData, [&](const auto& c) {
        const auto& q = c.Rotation;
        o += "{\"Position\":";
        Vec(o, c.Position);
        o += ",\"Rotation\":{\"x\":";
        Num(o, q.x);
        o += ",\"y\":";
        Num(o, q.y);
        o += ",\"z\":";
        Num(o, q.z);
        o += ",\"w\":";
        Num(o, q.w);
        o += "}}";
    });
    o += "],\"keysData\":[";
    List(o, r.keysData, [&](const auto& k) { o += "{\"VoraIndex\":" + std::to_string(k.VoraIndex) + "}"; });
    o += "],\"lockSlotsData\":[";
    List(o, r.lockSlotsData, [&](const auto& l) { o += "{\"Index\":" + std::to_string(l.Index) + "}"; });
    // These members are written as fixed text, so nothing held for them in the record reaches the
    // output.
    o += "],\"goldenRopesData\":[],\"voraWidthsData\":[],\"useNearColors\":false,\"useCustomNearColors\":false,"
         "\"customNearColors\":[],\"HasMoveCount\":";
    o += Bool(r.HasMoveCount);
    o += ",\"MoveCount\":" + std::to_string(r.MoveCount) + ",\"HasTimeLimit\":" + Bool(r.HasTimeLimit) +
         ",\"TimeLimit\":" + std::to_string(r.TimeLimit) + ",\"MapId\":" + std::to_string(r.MapId) + "}\n";
    return o;
}

// Works on a local layout and assigns `out` only at the end, so a failed read leaves the caller's
// layout as it was. Pins must be read before ropes, and ropes before keys, because each step looks
// up the ones before it.
std::string FromRecord(const LevelCreatorSaveData& r, Layout& out) {
    Layout l;
    l.board.mapId = r.MapId;
    // Checked before any position is converted, since the offsets come from the board this id
    // selects.
    if (r.MapId < 1 || r.MapId > 5) return "MapId " + std::to_string(r.MapId) + " is not a board of 1 … 5";
    // Undoes the centring offset and rounds to the nearest slot. A column value of 2.0004 is
    // accepted as 2, while 2.01 is refused, as is a slot outside the board. The slot is written
    // even when the result is false.
    auto slotOf = [&](const engine::Vec3& p, Slot& s) {
        float c = p.x + l.board.XOffset(), rr = p.z + l.board.YOffset();
        s = {static_cast<int>(std::lround(c)), static_cast<int>(std::lround(rr))};
        return std::fabs(c - static_cast<float>(s.c)) < 1e-3f && std::fabs(rr - static_cast<float>(s.r)) < 1e-3f &&
               l.board.Inside(s);
    };
    for (std::size_t i = 0; i < r.pinsData.size(); ++i) {
        PinDef p;
        if (!slotOf(r.pinsData[i].Position, p.slot)) return "pin " + std::to_string(i) + " is not on a slot centre";
        p.locked = r.pinsData[i].IsLocked;
        l.pins.push_back(p);
    }
    // Gives the index of the first pin on that slot, or -1 when the point is off a slot centre or
    // no pin stands there.
    auto pinAt = [&](const engine::Vec3& p) {
        Slot s;
        if (!slotOf(p, s)) return -1;
        for (std::size_t i = 0; i < l.pins.size(); ++i)
            if (l.pins[i].slot == s) return static_cast<int>(i);
        return -1;
    };
    for (std::size_t i = 0; i < r.ropesData.size(); ++i) {
        const auto& P = r.ropesData[i].Particles;
        if (P.size() != 25) return "rope " + std::to_string(i) + " has " + std::to_string(P.size()) + " points, not 25";
        int a = pinAt(P.front().position), b = pinAt(P.back().position);
        if (a < 0 || b < 0) return "rope " + std::to_string(i) + " does not end at pins";
        l.ropes.push_back({a, b});
    }
    for (const auto& c : r.columnsData) {
        Slot s;
        if (!slotOf(c.Position, s)) return "column off a slot centre";
        l.columns.push_back(s);
    }
    // Indices outside the board are skipped without an error, unlike the pieces above, which fail
    // the read.
    for (const auto& b : r.lockSlotsData)
        if (b.Index >= 0 && b.Index < l.board.Columns() * l.board.Rows()) l.blocked.push_back(l.board.FromLockIndex(b.Index));
    // The padlock is read only when there are keys, and from the first clamp; a clamp without keys
    // leaves the layout with no padlock.
    if (!r.keysData.empty()) {
        if (r.clampsData.empty()) return "keys without a padlock";
        const auto& c = r.clampsData.front();
        l.padlock = Padlock{{c.Position.x, c.Position.z},
                            std::atan2(c.Rotation.y, c.Rotation.w) * 2.0f * 57.29578f};
        for (const auto& k : r.keysData) {
            // The check keeps every entry of keyRopes a valid index into l.ropes.
            if (k.VoraIndex < 0 || static_cast<std::size_t>(k.VoraIndex) >= l.ropes.size()) return "key on no rope";
            l.keyRopes.push_back(k.VoraIndex);
        }
    }
    l.hasMoveCount = r.HasMoveCount;
    l.moveCount = r.MoveCount;
    l.hasTimeLimit = r.HasTimeLimit;
    l.timeLimit = r.TimeLimit;
    std::vector<Shape> shapes;
    for (const auto& v : r.ropesData) {
        Shape sh;
        for (const auto& p : v.Particles) sh.push_back(p.position);
        shapes.push_back(std::move(sh));
    }
    // Comes last because it needs the pins and ropes in place to know which pairs cross.
    l.over = OverFromShapes(l, shapes);
    out = std::move(l);
    return {};
}

}  // namespace plexo::levels
