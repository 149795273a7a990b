#include "Goal.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Layout.h"
#include "Measures.h"

namespace plexo::levels {

Stored ReadStored(const LevelFile& f, const std::string& dir) {
    Stored s;
    Layout l;
    std::string err;
    std::vector<Move> moves;
    if (!ReadLayout(dir + "/" + f.Name() + ".json", l, err) || !PlanFile(f, dir, moves, err)) return s;
    const LevelMeasures m = Measure(l, moves);
    s.present = true;
    s.plan = m.plan;
    s.parking = m.parking;
    s.extent = m.extent;
    s.mechanics = MechanicsOf(l);
    return s;
}

namespace {
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int LastNumber(int difficulty) { return difficulty == 0 ? 950 : difficulty == 1 ? 729 : 500; }

std::vector<Want> GoalMisses(const std::map<std::pair<int, int>, Stored>& st, int d) {
    const int last = LastNumber(d);
    auto at = [&](int dd, int n) -> const Stored* {
        auto it = st.find({dd, n});
        return it == st.end() || !it->second.present ? nullptr : &it->second;
    };
    std::map<int, Want> wants;
    auto want = [&](int n) -> Want& {
        Want& w = wants[n];
        w.file = {n, d == 0 ? Variant::Base : d == 1 ? Variant::V0 : Variant::V1};
        return w;
    };
    // Bounds every file drawn again keeps, whatever it is drawn for.
    std::map<int, std::pair<int, int>> bounds;
    std::map<int, bool> peakShort, breatherHigh;
    std::set<int> lower;
    for (int n = 2; n <= last; ++n) {
        const Stored* s = at(d, n);
        if (!s) continue;
        int lo = 1, hi = n <= 10 ? 3 : 1 << 20;
        if (d > 0)
            if (const Stored* b = at(d - 1, n)) lo = std::max(lo, b->plan);
        if (n > 50 && !IsBreather(n)) lo = std::max(lo, 3);
        bounds[n] = {lo, hi};
    }
    for (int a = 11; a + 9 <= last; a += 10) {
        std::vector<double> ten;
        for (int n = a; n < a + 10; ++n)
            if (const Stored* s = at(d, n)) ten.push_back(s->plan);
        if (ten.size() < 10) continue;
        const double med = Median(ten), step = std::max(1.0, 0.2 * med);
        const double top = *std::max_element(ten.begin(), ten.end()), low = *std::min_element(ten.begin(), ten.end());
        // The median once the peak and the breather are where they should be.
        std::vector<double> shaped = ten;
        shaped[7] = 1000;
        shaped[9] = 0;
        const double m = Median(shaped), s = std::max(1.0, 0.2 * m);
        const int peak = a + 7, breather = a + 9;
        bounds[peak].first = std::max(bounds[peak].first, static_cast<int>(std::ceil(m + s - 1e-9)));
        bounds[breather].second = std::min(bounds[breather].second, static_cast<int>(std::floor(m - s + 1e-9)));
        peakShort[peak] = top < med + step;
        breatherHigh[breather] = low > med - step;
    }
    // Nor longer than the variant above it, when that variant is long enough:
    // a file drawn past it would leave the variant no harder, and the
    // variant's own board is often already the longest its draws find. When
    // it is not, no more than a move over what the file needs, so the
    // variant has the least to catch up.
    if (d < 2)
        for (auto& [n, b] : bounds)
            if (const Stored* up = at(d + 1, n))
                b.second = std::min(b.second, up->plan >= b.first ? up->plan : b.first + 1);
    for (auto& [n, b] : bounds) {
        const Stored* s = at(d, n);
        if (!s) continue;
        std::string why;
        if (d > 0 && s->plan < b.first && at(d - 1, n) && s->plan < at(d - 1, n)->plan) why = "no harder than the file below";
        else if (peakShort[n]) why = "its ten has no clear peak";
        else if (breatherHigh[n]) why = "its ten has no clear breather";
        else if (n > 200 && s->extent < 0.5) why = "ropes in less than half the board";
        else if (n > 50 && !IsBreather(n) && s->plan <= 2) why = "solved in two moves";
        else if (const Stored* up = d < 2 ? at(d + 1, n) : nullptr; up && s->plan > up->plan && up->plan >= b.first) {
            // The variant above found nothing as long: this file comes down to it.
            why = "longer than the variant above";
            lower.insert(n);
        }
        if (why.empty()) continue;
        Want& w = want(n);
        w.why = why;
        // Most of these are a board that came out a few moves off what it
        // needs; the fresh draws for it mostly failed already. Reworking a
        // board that settles and wins is the likelier way: the file below
        // grown for a variant that must beat it, the file itself grown for a
        // peak or a short plan, eased for a breather or a file over the
        // variant above.
        w.from = w.file;
        if (why == "no harder than the file below") {
            w.from = {n, d == 1 ? Variant::Base : Variant::V0};
            w.grow = 2;
        } else if (why == "its ten has no clear peak" || why == "solved in two moves") {
            w.grow = 3;
        } else if (why == "its ten has no clear breather" || why == "longer than the variant above") {
            w.grow = -3;
        }
    }
    // Parking past 200: at least a third of each range.
    for (auto [from, to] : {std::pair{201, 500}, std::pair{501, 950}}) {
        std::vector<int> plain;
        int have = 0, size = 0;
        for (int n = from; n <= std::min(to, last); ++n) {
            const Stored* s = at(d, n);
            if (!s) continue;
            ++size;
            have += s->parking;
            if (!s->parking && !IsPeak(n) && !IsBreather(n) && !wants.count(n)) plain.push_back(n);
        }
        const int short_ = (size + 2) / 3 - have;
        if (short_ <= 0 || plain.empty()) continue;
        // A few more than missing (not every new board finds one), spread out.
        const int take = std::min<int>(static_cast<int>(plain.size()), 2 * short_ + 4);
        for (int k = 0; k < take; ++k) {
            Want& w = want(plain[static_cast<std::size_t>(k) * plain.size() / static_cast<std::size_t>(take)]);
            w.parking = true;
            w.why = "parking moves short in its range";
        }
    }
    std::vector<Want> out;
    for (auto& [n, w] : wants) {
        const Stored* s = at(d, n);
        auto [lo, hi] = bounds[n];
        if (!IsPeak(n) && !IsBreather(n)) {
            // An ordinary level stays about where it was in its ten.
            lo = std::max(lo, lower.count(n) ? hi - 1 : s->plan - 1);
            hi = std::min(hi, std::max(lo, s->plan) + (w.parking ? 2 : 1));
        }
        // A breather is a rest, not a free level: within two moves of its cap.
        if (IsBreather(n) && hi < (1 << 20)) lo = std::max(lo, std::min(hi, std::max(3, hi - 2)));
        if (lo > hi) continue;  // nothing fits between the file below and its ten
        w.lo = lo;
        w.hi = hi;
        w.spread = n > 200;
        w.tweak.minPlan = lo;
        w.tweak.maxPlan = hi >= (1 << 20) ? 0 : hi;
        w.tweak.parking = w.parking;
        w.tweak.spread = w.spread;
        w.tweak.attempts = 16;
        out.push_back(w);
    }
    return out;
}

bool Meets(const Want& w, const Stored& s) {
    return s.present && s.plan >= w.lo && s.plan <= w.hi && (!w.parking || s.parking) && (!w.spread || s.extent >= 0.5);
}

}  // namespace plexo::levels
