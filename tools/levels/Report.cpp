/*
 * Turns the results of a level run into things a person can read: a CSV, a difficulty curve,
 * sheets of thumbnails, a short summary and a table of PASS/FAIL figures. The first half works
 * from the LevelInfo list and opens the stored level files just to draw their thumbnails. The
 * second half reads each stored layout back, measures it against the moves in its LevelInfo, and
 * judges the measures by range and variant, then over the whole set. Both halves write into the
 * same folder and return their text as well, but only the first creates that folder, so it has to
 * exist before the goal table is written.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Measures.h"
#include "Png.h"
#include "RecordIO.h"
#include "game/LevelRecordJson.h"

namespace plexo::levels {
namespace {

// Indexed by rope number modulo 12, so a thirteenth rope takes the first colour again. The modulo
// in DrawThumbnail has to follow the length of this table.
const Rgb kRopeColours[12] = {{229, 57, 53},  {30, 136, 229}, {67, 160, 71},  {251, 140, 0},
                              {142, 36, 170}, {0, 172, 193},  {253, 216, 53}, {216, 27, 96},
                              {109, 76, 65},  {124, 179, 66}, {57, 73, 171},  {255, 112, 67}};

}  // namespace

// Draws one stored level into the square at x0, y0 of a larger image, back to front: slots,
// obstacles, ropes, then pins. Each layer paints over the last, so the order of the blocks decides
// what stays visible.
void DrawThumbnail(Image& img, int x0, int y0, int size, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    LevelCreatorSaveData r;
    // ParseLevelRecord returns an empty string on success. For a record that does not parse, the
    // square is filled pink and keeps its place on the sheet, so one bad file does not stop the
    // report.
    if (!ParseLevelRecord(ss.str(), r).empty()) {
        img.Fill(x0, y0, x0 + size, y0 + size, {255, 200, 200});
        return;
    }
    Board b{r.MapId};
    // One slot more than the longer side leaves half a slot of margin at both ends. A 4 × 6 board
    // in a 96 pixel square gets 96 / 7, about 13.7 pixels per slot.
    const float cell = static_cast<float>(size) / static_cast<float>(std::max(b.Columns(), b.Rows()) + 1);
    const float cx = x0 + size * 0.5f, cy = y0 + size * 0.5f;
    // Board coordinates have their origin at the middle of the square, so X and Y only scale and
    // shift.
    auto X = [&](float x) { return cx + x * cell; };
    auto Y = [&](float z) { return cy - z * cell; };  // +z is up the screen
    // Inset by one pixel on each side, which leaves a thin gap between neighbouring thumbnails.
    img.Fill(x0 + 1, y0 + 1, x0 + size - 1, y0 + size - 1, {238, 232, 220});
    for (int rr = 0; rr < b.Rows(); ++rr)
        for (int c = 0; c < b.Columns(); ++c) {
            V2 p = b.Centre({c, rr});
            img.Disc(X(p.x), Y(p.z), cell * 0.12f, {200, 190, 175});
        }
    for (const auto& s : r.lockSlotsData) {
        // A negative index names no slot, so there is nothing to place on the board.
        if (s.Index < 0) continue;
        V2 p = b.Centre(b.FromLockIndex(s.Index));
        img.Fill(static_cast<int>(X(p.x) - cell * 0.3f), static_cast<int>(Y(p.z) - cell * 0.3f),
                 static_cast<int>(X(p.x) + cell * 0.3f), static_cast<int>(Y(p.z) + cell * 0.3f), {90, 90, 90});
    }
    for (const auto& c : r.columnsData) img.Disc(X(c.Position.x), Y(c.Position.z), cell * 0.3f, {120, 100, 80});
    // The gold square needs both a clamp and a key in the record, and marks the first clamp only.
    if (!r.clampsData.empty() && !r.keysData.empty()) {
        const auto& c = r.clampsData[0].Position;
        img.Fill(static_cast<int>(X(c.x) - cell * 0.3f), static_cast<int>(Y(c.z) - cell * 0.3f),
                 static_cast<int>(X(c.x) + cell * 0.3f), static_cast<int>(Y(c.z) + cell * 0.3f), {212, 175, 55});
    }
    // Lower ropes first: a rope is drawn over the ones under it.
    struct Seg {
        float y;
        int rope;
        engine::Vec3 a, b;
    };
    // Ropes are cut into the pieces between neighbouring particles and sorted by piece, not by
    // rope, because one rope can pass over another at one crossing and under it at the next.
    std::vector<Seg> segs;
    for (std::size_t i = 0; i < r.ropesData.size(); ++i) {
        const auto& P = r.ropesData[i].Particles;
        // Written as k + 1 < size because size is unsigned: size - 1 on an empty rope would wrap
        // round to a huge count.
        for (std::size_t k = 0; k + 1 < P.size(); ++k)
            segs.push_back({(P[k].position.y + P[k + 1].position.y) * 0.5f, static_cast<int>(i), P[k].position,
                            P[k + 1].position});
    }
    // Sorted by mean height, lowest first. The stable sort keeps pieces of equal height in rope
    // order, so the same file gives the same picture each time.
    std::stable_sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.y < b.y; });
    // The 1.5 pixel floor takes over once a slot is narrower than about 8.3 pixels, and keeps
    // ropes visible on large boards.
    const float w = std::max(1.5f, cell * 0.18f);
    for (const Seg& s : segs) {
        Rgb c = kRopeColours[s.rope % 12];
        // A wider dark line goes under each piece just before its colour. Since the pieces come in
        // height order, the upper rope's dark edge cuts across the lower one and shows which is on
        // top.
        img.Line(X(s.a.x), Y(s.a.z), X(s.b.x), Y(s.b.z), {40, 40, 40}, w + 1.5f);
        img.Line(X(s.a.x), Y(s.a.z), X(s.b.x), Y(s.b.z), c, w);
    }
    for (const auto& p : r.pinsData)
        img.Disc(X(p.Position.x), Y(p.Position.z), cell * 0.16f, p.IsLocked ? Rgb{30, 30, 30} : Rgb{250, 250, 250});
}

// Writes report.csv, curve.png, the contact sheets and summary.txt into dir, replacing files of
// the same name, and returns the summary text. Levels are taken in the order of infos.
std::string WriteReport(const std::vector<LevelInfo>& infos, const std::string& levelsDir, const std::string& dir,
                        std::uint64_t seed) {
    std::filesystem::create_directories(dir);
    {
        std::ofstream csv(dir + "/report.csv", std::ios::trunc);
        csv << LevelInfo::CsvHeader() << "\n";
        for (const LevelInfo& i : infos) csv << i.CsvRow() << "\n";
    }
    // The curve: ropes and solution length of each base file by level number,
    // with the variants' rope counts as lighter dots.
    {
        const int W = 1900, H = 520, left = 40, bottom = 470, top = 20;
        Image img(W, H);
        // Level 1 lands on x = 40 and level 950 on x = 1880, with the 949 steps between them
        // spread evenly.
        auto px = [&](int n) { return left + (n - 1) * (W - left - 20) / 949.0f; };
        // Pixel rows grow downwards, so larger values get a smaller y: 0 is at 470, 12 at 245 and
        // 24 at 20. A value over 24 falls above the top grid line.
        auto py = [&](double v) { return bottom - v * (bottom - top) / 24.0; };
        for (int v = 0; v <= 24; v += 4) {
            img.Line(static_cast<float>(left), static_cast<float>(py(v)), static_cast<float>(W - 20), static_cast<float>(py(v)), {225, 225, 225});
            img.Text(8, static_cast<int>(py(v)) - 5, std::to_string(v), {90, 90, 90}, 2);
        }
        for (int n = 100; n <= 900; n += 100) img.Text(static_cast<int>(px(n)) - 10, bottom + 12, std::to_string(n), {90, 90, 90}, 2);
        // Keyed by level number, so the line below runs in level order whatever the order of
        // infos. The pointers refer to the caller's vector, and a later entry with the same number
        // replaces an earlier one.
        std::map<int, const LevelInfo*> base;
        for (const LevelInfo& i : infos) {
            LevelFile f;
            if (!ParseLevelFileName(i.file, f)) continue;
            Rgb c = f.variant == Variant::Base ? Rgb{30, 90, 200} : f.variant == Variant::V0 ? Rgb{140, 180, 240} : Rgb{240, 160, 160};
            // Variants are drawn at once, while base files wait for the second loop, so the base
            // lines are painted over the dots. The dots sit two pixels above their true height.
            if (f.variant != Variant::Base) img.Disc(px(f.number), static_cast<float>(py(i.ropes)) - 2, 1.6f, c);
            if (f.variant == Variant::Base) base[f.number] = &i;
        }
        const LevelInfo* prev = nullptr;
        int prevN = 0;
        for (auto [n, i] : base) {
            // The first base file has nothing to join to, and the peak, breather and map marks
            // inside this block start with the second one. Missing numbers are bridged by a
            // straight line.
            if (prev) {
                img.Line(px(prevN), static_cast<float>(py(prev->ropes)), px(n), static_cast<float>(py(i->ropes)), {30, 90, 200}, 2);
                img.Line(px(prevN), static_cast<float>(py(prev->solution)), px(n), static_cast<float>(py(i->solution)), {40, 160, 60}, 1);
                // The ten-level wave: peaks and breathers marked on the plan line.
                if (IsPeak(n)) img.Disc(px(n), static_cast<float>(py(i->solution)), 2.2f, {20, 110, 30});
                if (IsBreather(n)) img.Disc(px(n), static_cast<float>(py(i->solution)), 2.2f, {160, 220, 160});
                // A vertical line marks each base file whose map differs from that of the base
                // file before it.
                if (prev->mapId != i->mapId) img.Line(px(n), static_cast<float>(top), px(n), static_cast<float>(bottom), {200, 120, 40});
            }
            // The value 0.4 puts the dot just above the zero line, clear of the curves, for levels
            // with at least one mechanic.
            if (i->mechanics) img.Disc(px(n), static_cast<float>(py(0.4)), 1.5f, {200, 60, 60});
            prev = i;
            prevN = n;
        }
        img.Text(left + 10, top, "R", {30, 90, 200}, 3);
        img.Text(left + 30, top, "M", {40, 160, 60}, 3);
        img.WritePng(dir + "/curve.png");
    }
    // Contact sheets: 20 × 10 thumbnails each, in file order.
    {
        const int cols = 20, rows = 10, size = 96, label = 14;
        for (std::size_t start = 0, sheet = 1; start < infos.size(); start += cols * rows, ++sheet) {
            Image img(cols * size, rows * (size + label), {255, 255, 255});
            for (std::size_t k = start; k < std::min(infos.size(), start + cols * rows); ++k) {
                // Position within the sheet: entry 225 is on the second sheet, which starts at
                // 200, so i = 25 gives column 5 and row 1, at x = 480, y = 110.
                int i = static_cast<int>(k - start), x = (i % cols) * size, y = (i / cols) * (size + label);
                DrawThumbnail(img, x, y + label, size, levelsDir + "/" + infos[k].file + ".json");
                // Drops the first six characters of the file name to fit the label over a 96 pixel
                // thumbnail. The name must have at least six, since substr throws when the start
                // lies past the end.
                std::string name = infos[k].file.substr(6);
                img.Text(x + 3, y + 3, "L" + name + " " + std::to_string(infos[k].solution) + "M", infos[k].passed ? Rgb{40, 40, 40} : Rgb{220, 0, 0}, 2);
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "/sheet-%02zu.png", sheet);
            img.WritePng(dir + buf);
        }
    }
    std::map<int, int> lengths;
    double verify = 0, game = 0;
    int passed = 0;
    for (const LevelInfo& i : infos) {
        // A histogram of solution lengths. The map keeps them sorted, so the summary prints as
        // length:count from shortest to longest.
        lengths[i.solution]++;
        verify += i.verifySeconds;
        game += i.gameSeconds;
        passed += i.passed;
    }
    std::ostringstream o;
    o << "seed " << seed << ", " << infos.size() << " levels, " << passed << " verified\n";
    o << "solution lengths:";
    for (auto [len, n] : lengths) o << " " << len << ":" << n;
    o << "\nreplay time: " << verify << " s of wall time (one core), " << game << " s of game time\n";
    {
        std::ofstream s(dir + "/summary.txt", std::ios::trunc);
        s << o.str();
    }
    return o.str();
}

}  // namespace plexo::levels

namespace plexo::levels {
namespace {

// Reads back the text form of a plan: "3>2.4" becomes pin 3 to c = 2, r = 4. A token that does not
// match in full is dropped, and empty text gives an empty plan.
std::vector<Move> ParseMoves(const std::string& text) {
    std::vector<Move> out;
    std::stringstream ss(text);
    std::string tok;
    while (ss >> tok) {
        Move m;
        if (std::sscanf(tok.c_str(), "%d>%d.%d", &m.pin, &m.to.c, &m.to.r) == 3) out.push_back(m);
    }
    return out;
}

// Takes its argument by value because it sorts it. An even count gives the mean of the middle two,
// so 1 3 4 8 yields 3.5; an empty list yields 0, which callers must tell apart from a real zero
// where it matters.
double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One stored level with all the goal table needs. info points into the caller's vector, which must
// outlive the row.
struct Row {
    LevelFile file;
    const LevelInfo* info = nullptr;
    Layout layout;
    LevelMeasures m;
};

// Both ends belong to the range.
struct Range {
    int from, to;
    const char* name;
};
// Ordered from early to late levels. The position here picks the entry in planGoal and tangleGoal
// and sets the order in which slack is expected to shrink, so a range added or moved means
// changing those tables too.
const Range kRanges[] = {{1, 10, "1-10"}, {11, 50, "11-50"}, {51, 200, "51-200"}, {201, 500, "201-500"},
                         {501, 950, "501-950"}};
const Variant kVariants[] = {Variant::Base, Variant::V0, Variant::V1};
const char* VariantName(Variant v) { return v == Variant::Base ? "base" : v == Variant::V0 ? "_0" : "_1"; }

}  // namespace

// Builds one row per readable level, prints a line per figure and counts the failing ones in
// failures. Files whose name or layout cannot be read get no row and enter none of the figures;
// the heading gives the number that did.
std::string WriteGoalReport(const std::vector<LevelInfo>& infos, const std::string& levelsDir, const std::string& dir,
                            int& failures) {
    std::vector<Row> rows;
    for (const LevelInfo& i : infos) {
        Row r;
        if (!ParseLevelFileName(i.file, r.file)) continue;
        std::string err;
        if (!ReadLayout(levelsDir + "/" + i.file + ".json", r.layout, err)) continue;
        r.info = &i;
        r.m = Measure(r.layout, ParseMoves(i.moves));
        rows.push_back(std::move(r));
    }
    std::map<std::pair<int, int>, const Row*> at;  // (difficulty, number)
    // Filled only after rows is complete, because the map holds pointers into the vector and a
    // later push_back could move its elements.
    for (const Row& r : rows) at[{r.file.Difficulty(), r.file.number}] = &r;
    std::ostringstream o;
    failures = 0;
    // The one place a figure is printed and counted, so failures always matches the number of FAIL
    // lines. The widths are minimums: a longer value pushes the later columns right, and anything
    // past the buffer is cut off.
    auto line = [&](const std::string& figure, const std::string& where, const std::string& value,
                    const std::string& goal, bool pass) {
        char buf[320];
        std::snprintf(buf, sizeof buf, "%-34s %-14s %-26s %-28s %s\n", figure.c_str(), where.c_str(), value.c_str(),
                      goal.c_str(), pass ? "PASS" : "FAIL");
        o << buf;
        if (!pass) ++failures;
    };
    auto fmt = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3g", v);
        return std::string(b);
    };
    o << "The goal, per range and variant (" << rows.size() << " files)\n";
    {
        char buf[320];
        std::snprintf(buf, sizeof buf, "%-34s %-14s %-26s %-28s %s\n", "figure", "range", "value", "goal", "result");
        o << buf;
    }
    for (const Range& rg : kRanges)
        for (Variant v : kVariants) {
            std::vector<const Row*> in;
            for (const Row& r : rows)
                if (r.file.variant == v && r.file.number >= rg.from && r.file.number <= rg.to) in.push_back(&r);
            // A range with no files of this variant prints nothing and cannot fail. The code below
            // relies on in having at least one element.
            if (in.empty()) continue;
            const std::string where = std::string(rg.name) + " " + VariantName(v);
            std::vector<double> plans, tangles, spans;
            int parking = 0, spanOut = 0, narrow = 0, shortPast50 = 0, maxPlan = 0, unclearColours = 0, failed = 0;
            for (const Row* r : in) {
                plans.push_back(r->m.plan);
                tangles.push_back(r->m.largestTangle);
                spans.push_back(r->m.spanMedian);
                parking += r->m.parking;
                // Counts levels, not ropes: a level with several ropes outside the limits adds
                // one.
                if (r->m.spanMin < 1 || r->m.spanMax > 6) ++spanOut;
                if (r->m.extent < 0.5) ++narrow;
                if (r->file.number > 50 && !IsBreather(r->file.number) && r->m.plan <= 2 &&
                    !(r->info->mechanics && r->file.number <= 50))
                    ++shortPast50;
                if (r->m.colourGap < kClearColourGap) ++unclearColours;
                if (!r->info->passed) ++failed;
            }
            const double planMedian = MedianOf(plans);
            static const double planGoal[] = {3, 3, 5, 8, 11};
            // The index comes from the element's address, so rg must stay a reference into
            // kRanges; a copy would make the subtraction meaningless.
            const int k = static_cast<int>(&rg - kRanges);
            // The first range has an upper bound as well, since its levels are meant to stay
            // short. The later ones only have a minimum.
            if (k == 0)
                line("plan length median", where, fmt(planMedian), "1 to 3", planMedian >= 1 && planMedian <= 3);
            else
                line("plan length median", where, fmt(planMedian), ">= " + fmt(planGoal[k]), planMedian >= planGoal[k]);
            if (rg.from == 501) {
                // The longest plans in the variant's last 200 levels.
                int last = 0;
                // Counted back from the highest number present for this variant: if that is 950,
                // the window is 751 to 950.
                for (const Row* r : in) last = std::max(last, r->file.number);
                for (const Row* r : in)
                    if (r->file.number > last - 200) maxPlan = std::max(maxPlan, r->m.plan);
                line("longest plan, last 200 levels", where, std::to_string(maxPlan), ">= 20", maxPlan >= 20);
            }
            if (rg.from > 200)
                line("levels needing a parking move", where, fmt(100.0 * parking / in.size()) + " %", ">= 33.3 %",
                     3 * parking >= static_cast<int>(in.size()));
            const double tangleMedian = MedianOf(tangles);
            static const double tangleGoal[] = {0, 0, 3, 5, 7};
            // A goal of 0 means the figure is shown for information and always passes.
            if (tangleGoal[k] > 0)
                line("largest tangle median (ropes)", where, fmt(tangleMedian), ">= " + fmt(tangleGoal[k]),
                     tangleMedian >= tangleGoal[k]);
            else
                line("largest tangle median (ropes)", where, fmt(tangleMedian), "(shown)", true);
            const double spanMedian = MedianOf(spans);
            line("ropes outside 1..6 slots", where, std::to_string(spanOut) + " levels", "0", spanOut == 0);
            line("rope span median (slots)", where, fmt(spanMedian), rg.from > 200 ? ">= 3" : "(shown)",
                 rg.from <= 200 || spanMedian >= 3);
            if (rg.from > 200)
                line("ropes' box under half the board", where, std::to_string(narrow) + " levels", "0", narrow == 0);
            if (rg.from > 50)
                line("solved in <= 2 moves, no breather", where, std::to_string(shortPast50) + " levels", "0",
                     shortPast50 == 0);
            // Sawtooth: every full ten in the range, one clear peak and one breather.
            int tens = 0, clear = 0;
            // Tens run 11 to 20, 21 to 30 and so on, so the range 1-10 has none and 11-50 has
            // four. A ten with any file absent is skipped and not held against the result.
            for (int a = std::max(11, rg.from); a + 9 <= rg.to; a += 10) {
                std::vector<double> ten;
                for (int n = a; n < a + 10; ++n)
                    if (auto it = at.find({in.front()->file.Difficulty(), n}); it != at.end()) ten.push_back(it->second->m.plan);
                if (ten.size() < 10) continue;
                ++tens;
                // Peak and breather must each stand off the median by a fifth of it, and by at
                // least one move when plans are short. With plans 4 5 5 5 5 6 6 6 6 9 the median
                // is 5.5 and the step 1.1, so 9 clears 6.6 and 4 clears 4.4.
                const double med = MedianOf(ten), step = std::max(1.0, 0.2 * med);
                const double hi = *std::max_element(ten.begin(), ten.end()), lo = *std::min_element(ten.begin(), ten.end());
                if (hi >= med + step && lo <= med - step) ++clear;
            }
            if (tens > 0)
                line("tens with a clear peak and breather", where, std::to_string(clear) + " of " + std::to_string(tens),
                     "all", clear == tens);
            // Harder than the variant below at the same number.
            if (v != Variant::Base) {
                int harder = 0, pairs = 0;
                std::vector<double> gain;
                for (const Row* r : in) {
                    // Difficulty runs base 0, _0 1, _1 2, so one less is the variant just below.
                    // Levels without that partner are left out of the pairs.
                    auto it = at.find({r->file.Difficulty() - 1, r->file.number});
                    if (it == at.end()) continue;
                    const Row* b = it->second;
                    ++pairs;
                    gain.push_back(r->m.plan - b->m.plan);
                    // Longer plan, or as long with a limit where the one below has
                    // none or a looser kind (time after moves).
                    const bool tighter = (r->layout.hasMoveCount || r->layout.hasTimeLimit) &&
                                         !(b->layout.hasMoveCount || b->layout.hasTimeLimit);
                    // With equal plans, a time limit over a move limit counts as harder.
                    const bool timedOverMoves = r->layout.hasTimeLimit && b->layout.hasMoveCount;
                    if (r->m.plan > b->m.plan || (r->m.plan == b->m.plan && (tighter || timedOverMoves))) ++harder;
                }
                if (pairs) {
                    line(std::string("harder than ") + (v == Variant::V0 ? "base" : "_0"), where,
                         std::to_string(harder) + " of " + std::to_string(pairs), "all", harder == pairs);
                    if (v == Variant::V1 && rg.from > 10) {
                        const double g = MedianOf(gain);
                        line("_1 plan over _0 (median moves)", where, "+" + fmt(g), ">= +1", g >= 1);
                    }
                }
            }
            // Limits from play: slack shrinking with difficulty.
            int moveOff = 0, timeOff = 0, limited = 0;
            std::vector<double> moveSlack, timeSlack;
            for (const Row* r : in) {
                const Layout& l = r->layout;
                if (l.hasMoveCount) {
                    ++limited;
                    // The stored limit must match the formula exactly, so a change to MoveSlack
                    // shows up here until the files are generated again.
                    if (l.moveCount != r->m.plan + MoveSlack(r->file, r->m.plan)) ++moveOff;
                    // Slack relative to the plan: 12 moves allowed for a plan of 10 gives 0.2. The
                    // max guards against dividing by zero for an empty plan.
                    moveSlack.push_back(static_cast<double>(l.moveCount - r->m.plan) / std::max(1, r->m.plan));
                }
                if (l.hasTimeLimit) {
                    ++limited;
                    const double t = r->info->secondsToWin;
                    // Off when there is no recorded winning time, when the replay took longer than
                    // the limit, or when the limit is not what TimeLimitFor gives for that time.
                    if (t <= 0 || t > l.timeLimit || l.timeLimit != TimeLimitFor(r->file, t)) ++timeOff;
                    // A limit of 60 s for a 48 s replay gives 0.25, shown as 25 %.
                    if (t > 0) timeSlack.push_back(l.timeLimit / t - 1);
                }
            }
            if (!moveSlack.empty())
                line("move limits = plan + slack", where,
                     std::to_string(moveOff) + " off, slack " + fmt(100 * MedianOf(moveSlack)) + " %", "0 off", moveOff == 0);
            if (!timeSlack.empty())
                line("time limits = replay + slack", where,
                     std::to_string(timeOff) + " off, slack " + fmt(100 * MedianOf(timeSlack)) + " %", "0 off", timeOff == 0);
            line("linked ropes in close colours", where, std::to_string(unclearColours) + " levels", "0",
                 unclearColours == 0);
            line("won by its plan within limits", where, std::to_string(in.size() - failed) + " of " + std::to_string(in.size()),
                 "all", failed == 0);
        }
    // Slack shrinking with difficulty: range by range, per variant and limit kind.
    for (Variant v : kVariants)
        for (int kind = 0; kind < 2; ++kind) {
            std::vector<double> medians;
            for (const Range& rg : kRanges) {
                std::vector<double> s;
                for (const Row& r : rows) {
                    // Level 1 is kept out of this trend.
                    if (r.file.variant != v || r.file.number < rg.from || r.file.number > rg.to || r.file.number == 1) continue;
                    if (kind == 0 && r.layout.hasMoveCount)
                        s.push_back(static_cast<double>(r.layout.moveCount - r.m.plan) / std::max(1, r.m.plan));
                    if (kind == 1 && r.layout.hasTimeLimit && r.info->secondsToWin > 0)
                        s.push_back(r.layout.timeLimit / r.info->secondsToWin - 1);
                }
                // Ranges without such a limit are passed over, so a median is compared with the
                // last range that had one.
                if (!s.empty()) medians.push_back(MedianOf(s));
            }
            if (medians.empty()) continue;
            bool shrinking = true;
            std::string text;
            for (std::size_t i = 0; i < medians.size(); ++i) {
                // Equal medians still count as shrinking, and the tiny margin absorbs rounding: 50
                // 40 40 25 passes, 40 45 fails.
                if (i && medians[i] > medians[i - 1] + 1e-9) shrinking = false;
                text += (i ? " " : "") + fmt(100 * medians[i]);
            }
            line(kind == 0 ? "move slack by range (%)" : "time slack by range (%)", VariantName(v), text, "shrinking",
                 shrinking);
        }
    // No repetition, over every file.
    {
        std::map<std::string, int> layouts, ropesOnly, shapes;
        std::map<std::string, std::vector<std::string>> named;
        for (const Row& r : rows) {
            ++layouts[r.m.layoutKey];
            ++ropesOnly[r.m.ropesKey];
            named[r.m.ropesKey].push_back(r.file.Name());
            // The set makes a file count once per shape, even when two of its tangles share that
            // shape.
            std::set<std::string> mine(r.m.tangleShapes.begin(), r.m.tangleShapes.end());
            for (const auto& s : mine) ++shapes[s];
        }
        // Counts the files involved, not the groups: keys held by 3, 1 and 2 files give 5.
        auto repeats = [](const std::map<std::string, int>& m) {
            int n = 0;
            for (auto& [k, c] : m)
                if (c > 1) n += c;
            return n;
        };
        const int a = repeats(layouts), b = repeats(ropesOnly);
        line("files sharing a layout", "all", std::to_string(a) + " files", "0", a == 0);
        line("same, obstacles left out", "all", std::to_string(b) + " files", "0", b == 0);
        int shown = 0;
        for (auto& [k, names] : named) {
            // shown only advances for groups of two or more, because the size test comes first, so
            // up to eight real groups are listed.
            if (names.size() < 2 || shown++ >= 8) continue;
            o << "    alike:";
            for (auto& nm : names) o << " " << nm;
            o << "\n";
        }
        int top = 0;
        std::string topShape;
        for (auto& [k, c] : shapes)
            if (c > top) {
                top = c;
                topShape = k;
            }
        // 19 files of 950 is exactly 2 % and passes; 20 is about 2.1 % and fails.
        const double share = rows.empty() ? 0 : 100.0 * top / rows.size();
        line("most common tangle shape", "all", std::to_string(top) + " files (" + fmt(share) + " %)", "<= 2 %",
             share <= 2.0);
        o << "    most common: " << topShape << " (ropes by their ends, in doubled slot units)\n";
    }
    // Mechanics met one at a time, in the usual order, in every variant.
    for (Variant v : kVariants) {
        const Introductions in;
        // Position b here must be the mechanic of bit b in MechanicsOf, since the loop below pairs
        // the two.
        const int levels[] = {in.blocked, in.columns, in.locked, in.multi, in.padlock};
        bool ok = true;
        for (int b = 0; b < 5; ++b) {
            // Zero stands for not met yet, so a mechanic that never appears also fails the
            // comparison with its level.
            int first = 0;
            for (const Row& r : rows)
                if (r.file.variant == v && (MechanicsOf(r.layout) & (1u << b)) && (!first || r.file.number < first))
                    first = r.file.number;
            auto it = at.find({v == Variant::Base ? 0 : v == Variant::V0 ? 1 : 2, levels[b]});
            // The mask must equal the single bit: at levels[2] it has to be 4, and 5 would mean
            // another mechanic came along with it.
            if (first != levels[b] || it == at.end() || MechanicsOf(it->second->layout) != (1u << b)) ok = false;
        }
        // The level numbers in this text are typed out, not taken from Introductions, so they need
        // changing together.
        line("mechanics met alone, in order", VariantName(v), "first at 8 14 22 32 45", "each alone", ok);
    }
    o << failures << " figures short of the goal\n";
    std::ofstream(dir + "/goal.txt", std::ios::trunc) << o.str();
    return o.str();
}

}  // namespace plexo::levels
