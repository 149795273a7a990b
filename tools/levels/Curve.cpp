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
    static const int cap[] = {0, 3, 5, 7, 10, 14};
    return cap[std::clamp(mapId, 1, 5)];
}

bool IsPeak(int number) { return number > 10 && number % 10 == 8; }
bool IsBreather(int number) { return number > 10 && number % 10 == 0; }

int WaveMoves(int n) {
    if (n <= 10) return 0;
    // A climb through the ten, the peak at its eighth level, then a rest.
    static const int wave[10] = {-3, -1, 0, -1, 0, 1, 0, 1, 3, 0};  // by n % 10 (0 = the breather)
    return wave[n % 10];
}

double PlanTarget(int n, Variant v) {
    // Piecewise over the ranges the player meets: tutorial pace, then deeper
    // knots range by range.
    struct Knot {
        int from, to;
        double lo, hi;
    };
    static const Knot k[] = {{1, 10, 1.5, 2.5}, {11, 50, 3.2, 4.5}, {51, 200, 5.5, 7.5}, {201, 500, 8.5, 10.5},
                             {501, 950, 11.5, 14.5}};
    double t = 2;
    for (const Knot& r : k)
        if (n >= r.from && n <= r.to) t = r.lo + (r.hi - r.lo) * (n - r.from) / std::max(1, r.to - r.from);
    if (n <= 10) return t + (v == Variant::Base ? 0 : 0.5);  // every variant keeps tutorial pace
    // Harder variants need more moves, _1 clearly so.
    if (v == Variant::V0) t += 1;
    if (v == Variant::V1) t += 3;
    return t;
}

namespace {
int MapOf(int n) {
    if (n <= 12) return 1;
    if (n <= 60) return 2;
    if (n <= 170) return 3;
    if (n <= 380) return 4;
    return 5;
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
    t.peak = IsPeak(n);
    t.breather = IsBreather(n);
    const int m = t.mapId;
    // The wave's dip and crest grow with the plan they ride on: three moves
    // off a plan of twelve is no rest at all.
    const double asked = PlanTarget(n, f.variant);
    double plan = asked + WaveMoves(n);
    if (t.breather) plan = std::min(plan, asked - std::max(3.0, std::round(0.3 * asked)));
    t.difficulty = plan;
    t.minPlan = std::max(1, static_cast<int>(std::floor(plan)));
    if (n <= 10) t.minPlan = std::min(t.minPlan, 3);
    // Only the peak may run long; the others stay within a move or two of
    // what they ask, so the ten keeps its shape.
    if (!t.peak) t.maxPlan = n <= 10 ? 3 : t.minPlan + (t.breather ? 0 : 2);
    // Past 200 about two levels in five are asked for a parking move.
    // Past 200 two levels in five are asked for a parking move, three in
    // five past 500 where the deepest knots leave fewer plans that need one.
    t.wantParking = n > 200 && (n * 7 + f.Difficulty() * 3) % 5 < (n > 500 ? 3 : 2);
    // About one rope for every move and a bit, within what the board holds.
    int ropes = static_cast<int>(std::lround((n > 500 ? 0.85 : 0.75) * plan + 1.5));
    t.knot = n > 10;
    t.longRopes = n > 120;
    t.spread = n > 200;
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
        // A lesson is a gentle level: the new thing, little else.
        ropes = std::max(2, ropes - 1);
        t.minPlan = std::max(1, t.minPlan - 2);
        t.maxPlan = t.minPlan + 2;
        t.knot = false;
        t.wantParking = false;
    }
    if (t.mechanics & kPadlock) ropes = std::max(ropes, 2);
    if (t.mechanics & kMultiRopePins) ropes = std::max(ropes, 3);
    t.ropes = std::clamp(ropes, 2, MaxRopes(m));
    return t;
}

}  // namespace plexo::levels
