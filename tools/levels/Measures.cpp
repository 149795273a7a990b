/*
 * Measures a board and its plan, and numbers ropes so that linked ones differ clearly in colour.
 * Both jobs start from RopeLinks, the graph of ropes that cross, touch or share a pin, and both
 * take a rope's index as its colour. Measure walks that graph to find tangles and writes tangles
 * and whole boards as keys that do not change under shift, turn or mirror. AssignColours searches
 * for a new rope order and rewrites the layout only once a full order is found, so rope indices
 * and links taken before it no longer apply afterwards.
 */
#include "Measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "Geometry.h"
#include "Random.h"
#include "game/VoraColors.h"

namespace plexo::levels {
namespace {

struct Lab {
    double l, a, b;
};

// Goes from sRGB in 0..1 through linear light and XYZ to CIELAB, where straight distance roughly
// follows seen difference. Dividing x and z by the white point puts white at about l = 100, a = b
// = 0.
Lab ToLab(const Color4& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = lin(c.r), g = lin(c.g), b = lin(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Converted once on first use and kept, as ColourGap is called in the inner loops of the colour
// search.
const std::array<Lab, 12>& Palette() {
    static const std::array<Lab, 12> p = [] {
        std::array<Lab, 12> out{};
        const VoraColors colours;
        for (int i = 0; i < 12; ++i) out[static_cast<std::size_t>(i)] = ToLab(colours.GetVoraColor(i));
        return out;
    }();
    return p;
}

using Pt = std::pair<int, int>;  // doubled slot coordinates (a padlock sits between slots)

// Cases 0 to 3 keep the axes and flip signs, 4 to 7 also swap them. Case 5 takes (1,2) to (-2,1),
// a quarter turn.
Pt Apply(int t, Pt p) {
    auto [x, y] = p;
    switch (t) {
        case 0: return {x, y};
        case 1: return {-x, y};
        case 2: return {x, -y};
        case 3: return {-x, -y};
        case 4: return {y, x};
        case 5: return {-y, x};
        case 6: return {y, -x};
        default: return {-y, -x};
    }
}

// Items are tagged point lists ("rope a b", "column p" ...); the key is the
// smallest text over the eight turns and mirrors, each moved to the origin.
std::string Canonical(const std::vector<std::pair<std::string, std::vector<Pt>>>& items) {
    std::string best;
    for (int t = 0; t < 8; ++t) {
        // One minimum over all items, so the shift keeps their positions relative to each other.
        int mx = 1 << 30, my = 1 << 30;
        for (const auto& [tag, pts] : items)
            for (Pt p : pts) {
                Pt q = Apply(t, p);
                mx = std::min(mx, q.first);
                my = std::min(my, q.second);
            }
        std::vector<std::string> parts;
        for (const auto& [tag, pts] : items) {
            std::vector<Pt> q;
            for (Pt p : pts) {
                Pt a = Apply(t, p);
                q.push_back({a.first - mx, a.second - my});
            }
            // A rope has no direction.
            if (tag[0] == 'r') std::sort(q.begin(), q.end());
            std::ostringstream o;
            o << tag;
            for (Pt p : q) o << "(" << p.first << "," << p.second << ")";
            parts.push_back(o.str());
        }
        // Sorted after the turn, because turning changes the texts; the order the items came in
        // drops out.
        std::sort(parts.begin(), parts.end());
        std::string s;
        for (auto& p : parts) s += p + ";";
        // Ropes (2,2)-(6,2) and (0,0)-(0,4) both end as "r(0,0)(0,4);", the first through the axis
        // swap.
        if (best.empty() || s < best) best = s;
    }
    return best;
}

Pt Doubled(Slot s) { return {2 * s.c, 2 * s.r}; }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

double ColourGap(int i, int j) {
    // The palette repeats after 12 ropes, so ropes 0 and 12 have a gap of 0. The double modulo
    // also wraps negatives: -1 becomes 11.
    const Lab& a = Palette()[static_cast<std::size_t>(((i % 12) + 12) % 12)];
    const Lab& b = Palette()[static_cast<std::size_t>(((j % 12) + 12) % 12)];
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// Tests each pair once and enters the link on both sides, which the walk in Measure and the check
// in AssignColours rely on.
std::vector<std::vector<int>> RopeLinks(const Layout& l) {
    const std::size_t n = l.ropes.size();
    std::vector<std::vector<int>> links(n);
    const RuleDef def = DefaultRuleDef();
    auto end = [&](int pin) { return l.board.Centre(l.pins[static_cast<std::size_t>(pin)].slot); };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const RopeDef& a = l.ropes[i];
            const RopeDef& b = l.ropes[j];
            const bool share = a.a == b.a || a.a == b.b || a.b == b.a || a.b == b.b;
            const bool linked = share || SegmentsCross(end(a.a), end(a.b), end(b.a), end(b.b)) ||
                                SegmentDistance(end(a.a), end(a.b), end(b.a), end(b.b)) < def.touch;
            if (!linked) continue;
            links[i].push_back(static_cast<int>(j));
            links[j].push_back(static_cast<int>(i));
        }
    return links;
}

// Fills the figures in one pass over plan, links and ropes. A board without ropes keeps zero spans
// and extent, and one without links keeps the huge default colourGap.
LevelMeasures Measure(const Layout& l, const std::vector<Move>& plan) {
    LevelMeasures m;
    m.plan = static_cast<int>(plan.size());
    {
        // A pin moved a second time had to leave the slot it was first put on.
        std::map<int, int> moved;
        for (const Move& mv : plan)
            if (++moved[mv.pin] > 1) m.parking = true;
    }
    const std::size_t n = l.ropes.size();
    const auto links = RopeLinks(l);
    for (std::size_t i = 0; i < n; ++i)
        for (int j : links[i]) m.colourGap = std::min(m.colourGap, ColourGap(static_cast<int>(i), j));
    // Tangles: linked groups.
    std::vector<int> comp(n, -1);
    int comps = 0;
    for (std::size_t s = 0; s < n; ++s) {
        if (comp[s] >= 0) continue;
        std::vector<int> stack{static_cast<int>(s)}, members;
        comp[s] = comps;
        while (!stack.empty()) {
            int r = stack.back();
            stack.pop_back();
            members.push_back(r);
            for (int q : links[static_cast<std::size_t>(r)])
                if (comp[static_cast<std::size_t>(q)] < 0) {
                    // Marked when pushed, not when popped, so a rope reached by several links is
                    // stacked once.
                    comp[static_cast<std::size_t>(q)] = comps;
                    stack.push_back(q);
                }
        }
        ++comps;
        m.largestTangle = std::max(m.largestTangle, static_cast<int>(members.size()));
        // A lone rope still counts as a largestTangle of 1 but is no tangle and gets no shape.
        if (members.size() < 2) continue;
        ++m.tangles;
        std::vector<std::pair<std::string, std::vector<Pt>>> items;
        for (int r : members) {
            const RopeDef& rd = l.ropes[static_cast<std::size_t>(r)];
            items.push_back({"r", {Doubled(l.pins[static_cast<std::size_t>(rd.a)].slot),
                                   Doubled(l.pins[static_cast<std::size_t>(rd.b)].slot)}});
        }
        m.tangleShapes.push_back(Canonical(items));
    }
    // Spans and the ropes' box.
    std::vector<double> spans;
    int c0 = 1 << 20, c1 = -1, r0 = 1 << 20, r1 = -1;
    for (const RopeDef& rd : l.ropes) {
        Slot a = l.pins[static_cast<std::size_t>(rd.a)].slot, b = l.pins[static_cast<std::size_t>(rd.b)].slot;
        // Counts the slots at both ends: 0.1 to 3.2 spans max(3,1) + 1 = 4.
        spans.push_back(std::max(std::abs(a.c - b.c), std::abs(a.r - b.r)) + 1);
        for (Slot s : {a, b}) {
            c0 = std::min(c0, s.c);
            c1 = std::max(c1, s.c);
            r0 = std::min(r0, s.r);
            r1 = std::max(r1, s.r);
        }
    }
    if (!spans.empty()) {
        m.spanMin = static_cast<int>(*std::min_element(spans.begin(), spans.end()));
        m.spanMax = static_cast<int>(*std::max_element(spans.begin(), spans.end()));
        m.spanMedian = Median(spans);
        // On map 1, with 4 x 6 slots, ropes within 3 columns and 4 rows give 12 / 24 = 0.5.
        m.extent = static_cast<double>((c1 - c0 + 1) * (r1 - r0 + 1)) / (l.board.Columns() * l.board.Rows());
    }
    // Whole-board keys: ropes as pin pairs (rope order and colour do not count).
    std::vector<std::pair<std::string, std::vector<Pt>>> ropesOnly, all;
    for (std::size_t r = 0; r < n; ++r) {
        const RopeDef& rd = l.ropes[r];
        const PinDef& a = l.pins[static_cast<std::size_t>(rd.a)];
        const PinDef& b = l.pins[static_cast<std::size_t>(rd.b)];
        ropesOnly.push_back({"r", {Doubled(a.slot), Doubled(b.slot)}});
        const bool key = std::find(l.keyRopes.begin(), l.keyRopes.end(), static_cast<int>(r)) != l.keyRopes.end();
        // Key ropes get their own tag in layoutKey only; it still starts with 'r', so Canonical
        // treats them as undirected.
        all.push_back({key ? "rk" : "r", {Doubled(a.slot), Doubled(b.slot)}});
    }
    for (const PinDef& p : l.pins)
        if (p.locked) all.push_back({"L", {Doubled(p.slot)}});
    for (Slot s : l.columns) all.push_back({"C", {Doubled(s)}});
    for (Slot s : l.blocked) all.push_back({"B", {Doubled(s)}});
    if (l.padlock) {
        // Board coordinates back to doubled slot units.
        const int x = static_cast<int>(std::lround((l.padlock->centre.x + l.board.XOffset()) * 2));
        const int z = static_cast<int>(std::lround((l.padlock->centre.z + l.board.YOffset()) * 2));
        all.push_back({"P", {{x, z}}});
    }
    m.ropesKey = Canonical(ropesOnly);
    m.layoutKey = Canonical(all);
    return m;
}

// Builds an order rope by rope, the place k being the colour. A dead end starts a new attempt with
// random picks rather than stepping back. The same layout and seed give the same draws.
bool AssignColours(Layout& l, std::uint64_t seed) {
    const std::size_t n = l.ropes.size();
    if (n < 2) return true;
    const auto links = RopeLinks(l);
    std::vector<std::vector<int>> below(n);  // ropes a rope lies on: they come first
    for (auto [upper, lower] : l.over) below[static_cast<std::size_t>(upper)].push_back(lower);
    Random rng(seed ^ 0xC0105EEDull);
    for (int attempt = 0; attempt < 400; ++attempt) {
        std::vector<int> order, pos(n, -1);
        bool ok = true;
        while (order.size() < n && ok) {
            const int k = static_cast<int>(order.size());
            std::vector<int> fits;
            for (std::size_t r = 0; r < n; ++r) {
                if (pos[r] >= 0) continue;
                // A rope waits until all ropes it lies on are placed. If the over pairs form a
                // cycle, none of its ropes is ever ready and the result is false.
                bool ready = std::all_of(below[r].begin(), below[r].end(),
                                         [&](int q) { return pos[static_cast<std::size_t>(q)] >= 0; });
                if (!ready) continue;
                bool clear = true;
                // Only links already placed have a colour to compare; later ropes check against
                // this one in their turn.
                for (int q : links[r])
                    if (pos[static_cast<std::size_t>(q)] >= 0 && ColourGap(k, pos[static_cast<std::size_t>(q)]) < kClearColourGap)
                        clear = false;
                if (clear) fits.push_back(static_cast<int>(r));
            }
            if (fits.empty()) {
                ok = false;
                break;
            }
            // The first try keeps the drawn order where it can.
            const int pick = attempt == 0 ? fits.front() : fits[static_cast<std::size_t>(rng.Range(0, static_cast<int>(fits.size()) - 1))];
            pos[static_cast<std::size_t>(pick)] = k;
            order.push_back(pick);
        }
        if (!ok) continue;
        std::vector<RopeDef> ropes;
        for (int r : order) ropes.push_back(l.ropes[static_cast<std::size_t>(r)]);
        l.ropes = std::move(ropes);
        // Key ropes and over pairs hold old indices and must follow the ropes. With order 2,0,1,
        // key rope 2 becomes 0 and the pair (0,2) becomes (1,0). Pins keep their numbers, so moves
        // that name pins still hold.
        for (int& k : l.keyRopes) k = pos[static_cast<std::size_t>(k)];
        for (auto& [upper, lower] : l.over) {
            upper = pos[static_cast<std::size_t>(upper)];
            lower = pos[static_cast<std::size_t>(lower)];
        }
        return true;
    }
    // The layout is unchanged here, since the attempts work on local lists until one succeeds.
    return false;
}

}  // namespace plexo::levels
