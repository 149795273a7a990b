#include "Curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Layout.h"
#include "Random.h"

namespace plexo::levels {

std::string LevelFile::Name() const {
    std::string n = "Level " + std::to_string(number);
    if (variant == Variant::V0) n += "_0";
    if (variant == Variant::V1) n += "_1";
    return n;
}

std::vector<LevelFile> AllLevelFiles() {
    std::vector<LevelFile> out;
    for (int n = 1; n <= 950; ++n) out.push_back({n, Variant::Base});
    for (int n = 1; n <= 729; ++n) out.push_back({n, Variant::V0});
    for (int n = 1; n <= 500; ++n) out.push_back({n, Variant::V1});
    return out;
}

bool ParseLevelFileName(const std::string& raw, LevelFile& out) {
    std::string s = raw;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    if (s.rfind("Level ", 0) != 0) return false;
    s = s.substr(6);
    Variant v = Variant::Base;
    if (s.size() > 2 && s[s.size() - 2] == '_') {
        char c = s.back();
        if (c != '0' && c != '1') return false;
        v = c == '0' ? Variant::V0 : Variant::V1;
        s.resize(s.size() - 2);
    }
    if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    int n = std::atoi(s.c_str());
    LevelFile f{n, v};
    for (const LevelFile& g : AllLevelFiles())
        if (g.number == f.number && g.variant == f.variant) {
            out = f;
            return true;
        }
    return false;
}

LimitKind LimitOf(const LevelFile& f) {
    switch (f.variant) {
        case Variant::Base: return f.number < 730 ? LimitKind::None : LimitKind::Time;
        case Variant::V0: return f.number <= 500 ? LimitKind::Moves : LimitKind::Time;
        case Variant::V1: return LimitKind::Time;
    }
    return LimitKind::None;
}

int MaxRopes(int mapId) {
    static const int cap[] = {0, 3, 5, 6, 8, 10};
    return cap[std::clamp(mapId, 1, 5)];
}

namespace {
int MapOf(int n) {
    if (n <= 12) return 1;
    if (n <= 60) return 2;
    if (n <= 170) return 3;
    if (n <= 380) return 4;
    return 5;
}
int MapStart(int m) {
    static const int start[] = {0, 1, 13, 61, 171, 381};
    return start[m];
}
int MapEnd(int m) {
    static const int end[] = {0, 12, 60, 170, 380, 950};
    return end[m];
}
}  // namespace

FileTarget TargetOf(const LevelFile& f, std::uint64_t seed) {
    FileTarget t;
    const int n = f.number;
    t.limit = LimitOf(f);
    t.variant = f.variant;
    t.mapId = MapOf(n);
    if (n == 1) {
        t.tutorial = true;
        t.ropes = 2;
        t.mapId = 1;
        return t;
    }
    // Within one board size the count climbs from a little above the smaller
    // board's top to this board's top; a ten-level wave adds peaks, each
    // followed by two breathers.
    const int m = t.mapId;
    const double frac = static_cast<double>(n - MapStart(m)) / std::max(1, MapEnd(m) - MapStart(m));
    const int lo = m == 1 ? 2 : MaxRopes(m - 1) - 1;
    const int hi = MaxRopes(m);
    static const int wave[10] = {0, 0, 1, 0, 1, 1, 2, 2, -1, -1};
    double base = lo + (hi - 1 - lo) * std::sqrt(frac);
    int w = wave[n % 10];
    t.difficulty = base + w;
    int ropes = static_cast<int>(std::lround(base)) + w;
    if (f.variant == Variant::V0) ropes += 1;
    if (f.variant == Variant::V1) ropes += 2;
    t.difficulty += f.variant == Variant::V0 ? 1 : f.variant == Variant::V1 ? 2 : 0;
    const Introductions in;
    const struct {
        int level;
        unsigned bit;
    } intro[] = {{in.blocked, kBlockedSlots}, {in.columns, kColumns}, {in.locked, kLockedPins},
                 {in.multi, kMultiRopePins}, {in.padlock, kPadlock}};
    for (const auto& i : intro)
        if (n == i.level) {
            t.mechanics = i.bit;
            t.teaches = true;
        }
    if (!t.teaches) {
        Random rng(seed ^ (static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull) ^
                   (static_cast<std::uint64_t>(f.Difficulty()) << 56));
        for (const auto& i : intro) {
            if (n <= i.level + 2) continue;  // a few plain levels right after each lesson
            double p = std::min(0.45, 0.2 + (n - i.level) / 600.0);
            if (rng.Uniform() < p) t.mechanics |= i.bit;
        }
    } else {
        ropes = std::max(2, ropes - 1);  // a lesson is a gentle level
    }
    if (t.mechanics & kPadlock) ropes = std::max(ropes, 2);
    if (t.mechanics & kMultiRopePins) ropes = std::max(ropes, 3);
    // The hardest variant may go one rope past the board's usual top.
    t.ropes = std::clamp(ropes, 2, f.variant == Variant::V1 ? hi + 1 : hi);
    return t;
}

}  // namespace plexo::levels
