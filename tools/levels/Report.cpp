#include "Report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Png.h"
#include "RecordIO.h"
#include "game/LevelRecordJson.h"

namespace plexo::levels {
namespace {

const Rgb kRopeColours[12] = {{229, 57, 53},  {30, 136, 229}, {67, 160, 71},  {251, 140, 0},
                              {142, 36, 170}, {0, 172, 193},  {253, 216, 53}, {216, 27, 96},
                              {109, 76, 65},  {124, 179, 66}, {57, 73, 171},  {255, 112, 67}};

}  // namespace

void DrawThumbnail(Image& img, int x0, int y0, int size, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    LevelCreatorSaveData r;
    if (!ParseLevelRecord(ss.str(), r).empty()) {
        img.Fill(x0, y0, x0 + size, y0 + size, {255, 200, 200});
        return;
    }
    Board b{r.MapId};
    const float cell = static_cast<float>(size) / static_cast<float>(std::max(b.Columns(), b.Rows()) + 1);
    const float cx = x0 + size * 0.5f, cy = y0 + size * 0.5f;
    auto X = [&](float x) { return cx + x * cell; };
    auto Y = [&](float z) { return cy - z * cell; };  // +z is up the screen
    img.Fill(x0 + 1, y0 + 1, x0 + size - 1, y0 + size - 1, {238, 232, 220});
    for (int rr = 0; rr < b.Rows(); ++rr)
        for (int c = 0; c < b.Columns(); ++c) {
            V2 p = b.Centre({c, rr});
            img.Disc(X(p.x), Y(p.z), cell * 0.12f, {200, 190, 175});
        }
    for (const auto& s : r.lockSlotsData) {
        if (s.Index < 0) continue;
        V2 p = b.Centre(b.FromLockIndex(s.Index));
        img.Fill(static_cast<int>(X(p.x) - cell * 0.3f), static_cast<int>(Y(p.z) - cell * 0.3f),
                 static_cast<int>(X(p.x) + cell * 0.3f), static_cast<int>(Y(p.z) + cell * 0.3f), {90, 90, 90});
    }
    for (const auto& c : r.columnsData) img.Disc(X(c.Position.x), Y(c.Position.z), cell * 0.3f, {120, 100, 80});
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
    std::vector<Seg> segs;
    for (std::size_t i = 0; i < r.ropesData.size(); ++i) {
        const auto& P = r.ropesData[i].Particles;
        for (std::size_t k = 0; k + 1 < P.size(); ++k)
            segs.push_back({(P[k].position.y + P[k + 1].position.y) * 0.5f, static_cast<int>(i), P[k].position,
                            P[k + 1].position});
    }
    std::stable_sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.y < b.y; });
    const float w = std::max(1.5f, cell * 0.18f);
    for (const Seg& s : segs) {
        Rgb c = kRopeColours[s.rope % 12];
        img.Line(X(s.a.x), Y(s.a.z), X(s.b.x), Y(s.b.z), {40, 40, 40}, w + 1.5f);
        img.Line(X(s.a.x), Y(s.a.z), X(s.b.x), Y(s.b.z), c, w);
    }
    for (const auto& p : r.pinsData)
        img.Disc(X(p.Position.x), Y(p.Position.z), cell * 0.16f, p.IsLocked ? Rgb{30, 30, 30} : Rgb{250, 250, 250});
}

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
        auto px = [&](int n) { return left + (n - 1) * (W - left - 20) / 949.0f; };
        auto py = [&](double v) { return bottom - v * (bottom - top) / 14.0; };
        for (int v = 0; v <= 14; v += 2) {
            img.Line(static_cast<float>(left), static_cast<float>(py(v)), static_cast<float>(W - 20), static_cast<float>(py(v)), {225, 225, 225});
            img.Text(8, static_cast<int>(py(v)) - 5, std::to_string(v), {90, 90, 90}, 2);
        }
        for (int n = 100; n <= 900; n += 100) img.Text(static_cast<int>(px(n)) - 10, bottom + 12, std::to_string(n), {90, 90, 90}, 2);
        std::map<int, const LevelInfo*> base;
        for (const LevelInfo& i : infos) {
            LevelFile f;
            if (!ParseLevelFileName(i.file, f)) continue;
            Rgb c = f.variant == Variant::Base ? Rgb{30, 90, 200} : f.variant == Variant::V0 ? Rgb{140, 180, 240} : Rgb{240, 160, 160};
            if (f.variant != Variant::Base) img.Disc(px(f.number), static_cast<float>(py(i.ropes)) - 2, 1.6f, c);
            if (f.variant == Variant::Base) base[f.number] = &i;
        }
        const LevelInfo* prev = nullptr;
        int prevN = 0;
        for (auto [n, i] : base) {
            if (prev) {
                img.Line(px(prevN), static_cast<float>(py(prev->ropes)), px(n), static_cast<float>(py(i->ropes)), {30, 90, 200}, 2);
                img.Line(px(prevN), static_cast<float>(py(prev->solution)), px(n), static_cast<float>(py(i->solution)), {40, 160, 60}, 1);
                if (prev->mapId != i->mapId) img.Line(px(n), static_cast<float>(top), px(n), static_cast<float>(bottom), {200, 120, 40});
            }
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
                int i = static_cast<int>(k - start), x = (i % cols) * size, y = (i / cols) * (size + label);
                DrawThumbnail(img, x, y + label, size, levelsDir + "/" + infos[k].file + ".json");
                std::string name = infos[k].file.substr(6);
                img.Text(x + 3, y + 3, "L" + name, infos[k].passed ? Rgb{40, 40, 40} : Rgb{220, 0, 0}, 2);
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
