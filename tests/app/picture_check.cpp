// Checks pictures the window wrote.
//   app_picture_check demo PNG MAPID ROPES    the demo board: not blank, each rope's colour at its middle
//   app_picture_check popup PNG               a popup dims the board: a large light card over dark edges
//   app_picture_check card PNG                the dialog card the window reported (PNG.json) shows in its
//                                             colour where it put it, over a dimmed screen
//   app_picture_check shown PNG               not blank: many colours, no flat screen
//   app_picture_check scene PNG [MIN]         the ropes the window reported (PNG.json) show in their
//                                             colours where it put them; at least MIN ropes (default 1)
//   app_picture_check marks PNG MIN         the colour-blind marks the window reported (PNG.json): at
//                                             least MIN pins whose mark covers its centre show the mark's
//                                             ink (white or near-black) there
//   app_picture_check cleared PNG             the board has no rope left (a won level)
//   app_picture_check dialog PNG TITLE        the newest dialog card is drawn near the middle of the
//                                             screen in its colour, over a dimmed screen, with the
//                                             label TITLE in its upper part: that text's ink is there
//   app_picture_check label PNG TEXT          a label TEXT on screen is readable: its ink stands out
//                                             from what it is written on
//   app_picture_check bar PNG_A PNG_B         the first bar (a filled image) shows its colour up to its
//                                             fill and not beyond, in both pictures, and has grown from
//                                             A to B by as much as its fill says
//   app_picture_check adframe PNG             the full-screen ad's video frame is drawn where the window put
//                                             it: the test card's colour bars, each in its place
//   app_picture_check promo PNG N             the More games popup holds N entries whose previews show the
//                                             test card's colour bars
//   app_picture_check banner PNG [above]      the first banner is drawn at the bottom of the screen at its
//                                             size, its picture (the test banner's blue) inside it, the game
//                                             above it; "above": the last banner (the medium rectangle, its
//                                             blue) stands higher, on the bottom bar
//   app_picture_check home PNG                the home screen looks made: a backdrop with depth (top and
//                                             middle differ), the map's rope between the current marker and
//                                             the next in lit and shaded tones of its colour, the current
//                                             marker gold and the largest, no marker cut by the screen's
//                                             edge (one reaching past it has faded into the sky there), the
//                                             coin pill's coin, the bottom bar across the whole width
//   app_picture_check same PNG_A PNG_B        the two pictures agree: same size, and hardly a pixel (the
//                                             odd one where two surfaces meet) off by more than a shade
//   app_picture_check tone RAW RATE FREQ      RAW (signed 16-bit mono samples at RATE, as SDL's disk audio
//                                             driver writes them) carries a tone of FREQ Hz for at least 1 s
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "app/render/PngWriter.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

bool Load(const char* path, Picture* p) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!plexo::app::DecodePng(bytes, &p->w, &p->h, &p->px)) {
        std::fprintf(stderr, "%s: not a picture this tool reads\n", path);
        return false;
    }
    return true;
}

// Not blank: enough distinct colours and enough spread in brightness.
bool NotBlank(const Picture& p, const char* path, int minColours) {
    std::vector<bool> seen(4096);
    int distinct = 0;
    double sum = 0, sum2 = 0;
    size_t n = 0;
    for (int y = 0; y < p.h; y += 2) {
        for (int x = 0; x < p.w; x += 2) {
            const uint8_t* c = p.At(x, y);
            int key = (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4);
            if (!seen[size_t(key)]) seen[size_t(key)] = true, ++distinct;
            double l = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
            sum += l, sum2 += l * l, ++n;
        }
    }
    double mean = sum / double(n), sd = std::sqrt(std::max(0.0, sum2 / double(n) - mean * mean));
    std::printf("%s: %dx%d, %d colours, brightness %.1f ± %.1f\n", path, p.w, p.h, distinct, mean, sd);
    if (distinct < minColours || sd < 8) {
        std::fprintf(stderr, "%s: looks blank (%d colours, spread %.1f)\n", path, distinct, sd);
        return false;
    }
    return true;
}

// Some pixel within r of (x, y) is near colour c (lighting changes the shade).
bool ColourNear(const Picture& p, glm::vec2 at, plexo::app::Rgba c, int r) {
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            int x = int(at.x) + dx, y = int(at.y) + dy;
            if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
            const uint8_t* q = p.At(x, y);
            float pr = q[0] / 255.0f, pg = q[1] / 255.0f, pb = q[2] / 255.0f;
            // Compare hue-ish: normalised colour direction, and not washed out.
            float pl = std::sqrt(pr * pr + pg * pg + pb * pb), cl = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
            if (pl < 0.05f) continue;
            float cos = (pr * c.r + pg * c.g + pb * c.b) / (pl * cl);
            if (cos > 0.97f && std::fabs(pl - cl) < 0.6f) return true;
        }
    }
    return false;
}

// A sidecar list of number tuples: "NAME": [[a, b, ...], ...].
// A JSON string at p (escapes \" \\ and \uXXXX below 0x80 only, as the window writes them).
const char* ParseString(const char* p, std::string* out) {
    if (*p != '"') return nullptr;
    for (++p; *p && *p != '"'; ++p) {
        if (*p != '\\') {
            *out += *p;
            continue;
        }
        ++p;
        if (*p == 'u') {
            *out += char(std::strtol(std::string(p + 1, 4).c_str(), nullptr, 16));
            p += 4;
        } else if (*p) {
            *out += *p;
        }
    }
    return *p == '"' ? p + 1 : nullptr;
}

// A sidecar list of number tuples, each optionally ending in one string:
// "NAME": [[a, b, ..., "text"], ...].
template <size_t N>
std::vector<std::array<float, N>> SidecarList(const std::string& png, const std::string& name,
                                               std::vector<std::string>* strings = nullptr) {
    std::ifstream f(png + ".json");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::array<float, N>> list;
    std::string key = "\"" + name + "\":[";
    size_t at = text.find(key);
    if (at == std::string::npos) return list;
    const char* p = text.c_str() + at + key.size();
    while (*p == '[' || *p == ',') {
        if (*p == ',') ++p;
        if (*p != '[') break;
        ++p;
        std::array<float, N> r{};
        size_t i = 0;
        for (; i < N; ++i) {
            char* end = nullptr;
            r[i] = std::strtof(p, &end);
            if (end == p) break;
            p = end;
            if (*p == ',') ++p;
        }
        if (i != N) break;
        std::string str;
        if (*p == '"' && !(p = ParseString(p, &str))) break;
        if (*p != ']') break;
        ++p;
        list.push_back(r);
        if (strings) strings->push_back(str);
    }
    return list;
}

std::vector<std::array<float, 5>> SidecarRopes(const std::string& png) { return SidecarList<5>(png, "ropes"); }

bool HasSidecar(const std::string& png) { return std::ifstream(png + ".json").good(); }

double Luma(const uint8_t* q) { return 0.3 * q[0] + 0.59 * q[1] + 0.11 * q[2]; }

// Distance between a pixel and a colour, 0..sqrt(3).
float Distance(const uint8_t* q, plexo::app::Rgba c) {
    float dr = q[0] / 255.0f - c.r, dg = q[1] / 255.0f - c.g, db = q[2] / 255.0f - c.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

std::string StripTags(const std::string& s) {
    std::string out;
    bool inTag = false;
    for (char ch : s) {
        if (ch == '<') inTag = true;
        else if (ch == '>') inTag = false;
        else if (!inTag) out += ch;
    }
    return out;
}

// How far the bar's colour reaches along the bar's middle row, in pixels from
// its left end: the last run of the colour that starts at the left end.
bool BarExtent(const Picture& p, const char* path, const std::array<float, 8>& b, float* extent) {
    const plexo::app::Rgba colour{b[5], b[6], b[7], 1};
    const int y = int(b[1] + b[3] / 2);
    const int x0 = int(b[0]), x1 = int(b[0] + b[2]);
    if (y < 0 || y >= p.h || x0 < 0 || x1 > p.w) {
        std::fprintf(stderr, "%s: the bar lies off the picture\n", path);
        return false;
    }
    // A rounded bar with a tiny fill is a dot: look from a little way in.
    int last = -1;
    int misses = 0;
    for (int x = x0 + 2; x < x1; ++x) {
        if (Distance(p.At(x, y), colour) < 0.12f) {
            last = x;
            misses = 0;
        } else if (last >= 0 && ++misses > 3) {
            break;
        } else if (last < 0 && x > x0 + int(b[3])) {
            break;  // nothing of the colour at the bar's left end
        }
    }
    *extent = last < 0 ? 0.0f : float(last - x0 + 1);
    return true;
}

// The loading bar as a player sees it: filled in its colour as far as the
// loading has come, no further, and growing.
bool Bars(const Picture& a, const char* pathA, const Picture& b, const char* pathB) {
    auto barsA = SidecarList<8>(pathA, "fills"), barsB = SidecarList<8>(pathB, "fills");
    if (barsA.empty() || barsB.empty()) {
        std::fprintf(stderr, "%s / %s: no bar on screen\n", pathA, pathB);
        return false;
    }
    const auto &ba = barsA.front(), &bb = barsB.front();
    float ea = 0, eb = 0;
    if (!BarExtent(a, pathA, ba, &ea) || !BarExtent(b, pathB, bb, &eb)) return false;
    // Fills reach their amount of the width; a rounded end may round a
    // little off either way.
    auto near = [](float extent, const std::array<float, 8>& bar) {
        const float want = bar[2] * bar[4];
        return std::fabs(extent - want) <= std::max(bar[3] * 0.6f, bar[2] * 0.04f);
    };
    std::printf("%s: bar filled %.0f px of %.0f (fill %.3f); %s: %.0f px (fill %.3f)\n", pathA, ea, ba[2], ba[4], pathB,
                eb, bb[4]);
    if (!near(ea, ba) || !near(eb, bb)) {
        std::fprintf(stderr, "the bar's colour does not reach as far as its fill says\n");
        return false;
    }
    if (bb[4] < ba[4] + 0.1f || eb < ea + bb[2] * 0.08f) {
        std::fprintf(stderr, "the bar did not grow from %s to %s\n", pathA, pathB);
        return false;
    }
    return true;
}

// A label's text as a player sees it: ink in the label's colour inside its
// rect, standing out from what it is written on (the commonest colour there),
// a word's worth of it about as wide as the text; centred when asked.
bool LabelInked(const Picture& p, const char* path, const std::array<float, 8>& l, const std::string& title,
                bool centred) {
    // What the text is written on: the commonest colour in its rect.
    const int x0 = std::max(0, int(l[0])), x1 = std::min(p.w, int(l[0] + l[2]));
    const int y0 = std::max(0, int(l[1])), y1 = std::min(p.h, int(l[1] + l[3]));
    std::vector<int> votes(4096);
    int best = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* q = p.At(x, y);
            const int key = (q[0] >> 4) << 8 | (q[1] >> 4) << 4 | (q[2] >> 4);
            if (++votes[size_t(key)] > votes[size_t(best)]) best = key;
        }
    }
    const plexo::app::Rgba under{((best >> 8) * 16 + 8) / 255.0f, (((best >> 4) & 15) * 16 + 8) / 255.0f,
                                 ((best & 15) * 16 + 8) / 255.0f, 1};
    // Ink: pixels near the label's colour, far from what it is written on
    // (text in the colour of its ground is not readable, and fails here).
    const plexo::app::Rgba ink{l[4], l[5], l[6], 1};
    int count = 0, minX = p.w, maxX = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* q = p.At(x, y);
            // Strokes are thin: their ground shows within a few pixels.
            auto groundNear = [&] {
                for (int dx = -4; dx <= 4; ++dx) {
                    const int xx = std::clamp(x + dx, 0, p.w - 1);
                    if (Distance(p.At(xx, y), under) < 0.12f) return true;
                }
                return false;
            };
            if (Distance(q, ink) < 0.2f && Distance(q, under) > 0.35f && groundNear()) {
                ++count;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        }
    }
    const float inkMiddle = (minX + maxX) / 2.0f, labelMiddle = l[0] + l[2] / 2;
    std::printf("%s: \"%s\" at (%.0f, %.0f) %.0fx%.0f: %d ink pixels across %d px\n", path, title.c_str(), l[0],
                l[1], l[2], l[3], count, maxX - minX + 1);
    // A word's worth of ink, about as wide as the text (a glyph is at least
    // 0.3 of the font size across), centred as the label is.
    const int wantWidth = int(float(title.size()) * l[7] * 0.3f);
    if (count < 20 * int(title.size()) || maxX - minX + 1 < wantWidth ||
        (centred && std::fabs(inkMiddle - labelMiddle) > l[2] * 0.1f)) {
        std::fprintf(stderr, "%s: the text \"%s\" is not drawn where its label is\n", path, title.c_str());
        return false;
    }
    return true;
}

// A popup as a player sees it: its card in the middle of the screen, in the
// card's colour over most of its area, the screen beside it dimmed, and its
// title's ink where the title label is, in the label's colour.
bool Dialog(const Picture& p, const char* path, const std::string& title) {
    auto cards = SidecarList<7>(path, "cards");
    if (cards.empty()) {
        std::fprintf(stderr, "%s: no dialog card on screen\n", path);
        return false;
    }
    const auto& c = cards.back();  // the newest popup draws last
    const plexo::app::Rgba cardColour{c[4], c[5], c[6], 1};
    const float cx = c[0] + c[2] / 2, cy = c[1] + c[3] / 2;
    if (std::fabs(cx - p.w / 2.0f) > p.w * 0.06f || cy < p.h * 0.3f || cy > p.h * 0.7f || c[2] < p.w * 0.5f) {
        std::fprintf(stderr, "%s: the card at (%.0f, %.0f) %.0fx%.0f is not a dialog in the middle of the screen\n",
                     path, c[0], c[1], c[2], c[3]);
        return false;
    }
    // The card's colour over most of it (labels, buttons and icons take the rest).
    int onCard = 0, samples = 0;
    for (float y = c[1] + 12; y < c[1] + c[3] - 12; y += 6) {
        for (float x = c[0] + 12; x < c[0] + c[2] - 12; x += 6, ++samples) {
            onCard += Distance(p.At(int(x), int(y)), cardColour) < 0.08f;
        }
    }
    // Beside the card the screen is dimmed.
    double card = 0;
    for (int i = 0; i < 5; ++i) card += Luma(p.At(int(c[0] + c[2] * 0.08f), int(c[1] + c[3] * (0.3f + 0.1f * i)))) / 5;
    double beside = (Luma(p.At(std::max(1, int(c[0] / 2)), int(cy))) +
                     Luma(p.At(std::min(p.w - 2, int(c[0] + c[2] + (p.w - c[0] - c[2]) / 2)), int(cy)))) / 2;
    std::printf("%s: card at (%.0f, %.0f) %.0fx%.0f, its colour on %d%% of it, brightness %.0f inside, %.0f beside\n",
                path, c[0], c[1], c[2], c[3], samples ? onCard * 100 / samples : 0, card, beside);
    if (onCard * 2 < samples) {
        std::fprintf(stderr, "%s: the card's colour covers too little of it: the card is not drawn\n", path);
        return false;
    }
    if (beside > card - 40) {
        std::fprintf(stderr, "%s: the screen under the popup is not dimmed\n", path);
        return false;
    }
    // The title label, in the card's upper part.
    std::vector<std::string> texts;
    auto labels = SidecarList<8>(path, "labels", &texts);
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto& l = labels[i];
        if (StripTags(texts[i]) != title) continue;
        const float ly = l[1] + l[3] / 2;
        // In the card's upper part, or on a ribbon across its top edge.
        if (l[0] < c[0] - 1 || l[0] + l[2] > c[0] + c[2] + 1 || ly < c[1] - l[3] || ly > c[1] + c[3] * 0.35f) continue;
        return LabelInked(p, path, l, title, true);
    }
    std::fprintf(stderr, "%s: no label \"%s\" in the card's upper part\n", path, title.c_str());
    return false;
}

// A flat list of numbers in the sidecar: "NAME":[a,b,...].
std::vector<float> SidecarNumbers(const std::string& png, const std::string& name) {
    std::ifstream f(png + ".json");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    size_t at = text.find("\"" + name + "\":[");
    if (at == std::string::npos) return out;
    const char* p = text.c_str() + at + name.size() + 4;
    while (*p && *p != ']') {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p) break;
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
    }
    return out;
}

// The test card (SMPTE colour bars): its seven bars across the upper part,
// grey, yellow, cyan, green, magenta, red, blue, at 75 % intensity.
bool AdFrame(const Picture& p, const char* path) {
    auto m = SidecarNumbers(path, "media");
    if (m.size() != 4 || m[2] < 50 || m[3] < 50) {
        std::fprintf(stderr, "%s: no full-screen ad on screen\n", path);
        return false;
    }
    const plexo::app::Rgba bars[7] = {{0.75f, 0.75f, 0.75f, 1}, {0.75f, 0.75f, 0, 1}, {0, 0.75f, 0.75f, 1},
                                      {0, 0.75f, 0, 1},         {0.75f, 0, 0.75f, 1}, {0.75f, 0, 0, 1},
                                      {0, 0, 0.75f, 1}};
    int seen = 0;
    // Below the card's title and above its countdown, and low in the bars too.
    for (float row : {0.32f, 0.40f, 0.62f}) {
        for (int i = 0; i < 7; ++i) {
            const int x = int(m[0] + m[2] * (float(i) + 0.5f) / 7), y = int(m[1] + m[3] * row);
            if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
            // Most of a small patch in the bar's colour (video compression blurs edges).
            int near = 0;
            for (int dy = -4; dy <= 4; dy += 2)
                for (int dx = -4; dx <= 4; dx += 2) near += Distance(p.At(x + dx, y + dy), bars[i]) < 0.2f;
            if (near >= 18) ++seen;
            else
                std::printf("%s: bar %d at (%d, %d) is (%d, %d, %d)\n", path, i, x, y, p.At(x, y)[0], p.At(x, y)[1],
                            p.At(x, y)[2]);
        }
    }
    std::printf("%s: the ad's picture at (%.0f, %.0f) %.0fx%.0f, %d of 21 bar samples in their colour\n", path, m[0],
                m[1], m[2], m[3], seen);
    if (seen < 19) {
        std::fprintf(stderr, "%s: the test card's video frame is not drawn where the ad is\n", path);
        return false;
    }
    return true;
}

// The More games popup (the first card) holds `entries` entry cards, each
// with its preview drawn in its upper part: the test card's bars, in order.
bool PromoFrames(const Picture& p, const char* path, int entries) {
    auto cards = SidecarList<7>(path, "cards");
    if (cards.empty()) {
        std::fprintf(stderr, "%s: no popup on screen\n", path);
        return false;
    }
    const auto& pop = cards.front();
    const plexo::app::Rgba bars[7] = {{0.75f, 0.75f, 0.75f, 1}, {0.75f, 0.75f, 0, 1}, {0, 0.75f, 0.75f, 1},
                                      {0, 0.75f, 0, 1},         {0.75f, 0, 0.75f, 1}, {0.75f, 0, 0, 1},
                                      {0, 0, 0.75f, 1}};
    int good = 0;
    for (size_t c = 1; c < cards.size(); ++c) {
        const auto& e = cards[c];
        if (e[0] < pop[0] || e[1] < pop[1] || e[0] + e[2] > pop[0] + pop[2] || e[1] + e[3] > pop[1] + pop[3]) continue;
        int seen = 0;
        // Between the card's caption and its count-down digit.
        for (float row : {0.22f, 0.30f}) {
            for (int i = 0; i < 7; ++i) {
                const int x = int(e[0] + e[2] * (0.03f + 0.94f * (float(i) + 0.5f) / 7)), y = int(e[1] + e[3] * row);
                if (x < 4 || y < 4 || x + 4 >= p.w || y + 4 >= p.h) continue;
                int near = 0;
                for (int dy = -4; dy <= 4; dy += 2)
                    for (int dx = -4; dx <= 4; dx += 2) near += Distance(p.At(x + dx, y + dy), bars[i]) < 0.2f;
                seen += near >= 18;
            }
        }
        std::printf("%s: entry at (%.0f, %.0f) %.0fx%.0f, %d of 14 bar samples in their colour\n", path, e[0], e[1],
                    e[2], e[3], seen);
        good += seen >= 12;
    }
    if (good < entries) {
        std::fprintf(stderr, "%s: %d of %d entries show the preview's picture inside the popup\n", path, good, entries);
        return false;
    }
    return true;
}

// The first banner: at the bottom at its size, its picture in the test
// banner's colour inside it, the game (not the banner's colour) above it.
bool Banner(const Picture& p, const char* path, bool above) {
    auto banners = SidecarList<10>(path, "banners");
    if (banners.empty()) {
        std::fprintf(stderr, "%s: no banner on screen\n", path);
        return false;
    }
    const auto& b = above ? banners.back() : banners.front();
    std::printf("%s: banner %.0f at (%.0f, %.0f) %.0fx%.0f, picture (%.0f, %.0f) %.0fx%.0f\n", path, b[4], b[0], b[1],
                b[2], b[3], b[6], b[7], b[8], b[9]);
    const bool atBottom = std::fabs(b[1] + b[3] - float(p.h)) <= 1.0f;
    if (above ? atBottom || b[1] + b[3] > float(p.h) : !atBottom) {
        std::fprintf(stderr, "%s: the banner is not where it belongs (%s)\n", path,
                     above ? "on the bottom bar" : "at the bottom of the screen");
        return false;
    }
    if (b[5] < 1 || b[8] < 20 || b[9] < 10 || b[6] < b[0] - 1 || b[6] + b[8] > b[0] + b[2] + 1) {
        std::fprintf(stderr, "%s: the banner's picture is not drawn inside it\n", path);
        return false;
    }
    // The test creatives' colours: the 320x50 banner's dark blue, the 300x250 rectangle's steel blue.
    const plexo::app::Rgba blue = above ? plexo::app::Rgba{0x45 / 255.0f, 0x7b / 255.0f, 0x9d / 255.0f, 1}
                                        : plexo::app::Rgba{0x1d / 255.0f, 0x35 / 255.0f, 0x57 / 255.0f, 1};
    int onBanner = 0, samples = 0, aboveBlue = 0, aboveSamples = 0;
    for (float y = b[7] + 2; y < b[7] + b[9] - 2; y += 3)
        for (float x = b[6] + 2; x < b[6] + b[8] - 2; x += 3, ++samples) onBanner += Distance(p.At(int(x), int(y)), blue) < 0.1f;
    const int yAbove = int(b[1]) - 6;
    for (float x = b[0] + 4; x < b[0] + b[2] - 4 && yAbove >= 0; x += 4, ++aboveSamples)
        aboveBlue += Distance(p.At(int(x), yAbove), blue) < 0.1f;
    std::printf("%s: the banner's blue on %d%% of its picture, on %d%% of the row above it\n", path,
                samples ? onBanner * 100 / samples : 0, aboveSamples ? aboveBlue * 100 / aboveSamples : 0);
    if (onBanner * 10 < samples * 6) {
        std::fprintf(stderr, "%s: the banner's picture is not drawn\n", path);
        return false;
    }
    if (aboveSamples && aboveBlue * 2 > aboveSamples) {
        std::fprintf(stderr, "%s: the banner's colour runs on above it\n", path);
        return false;
    }
    return true;
}

// A tone in recorded sound: the longest run of quarter seconds whose energy
// is mostly at FREQ.
bool Tone(const char* path, int rate, double freq) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size() / 2, win = size_t(rate / 4);
    if (rate <= 0 || n < win) {
        std::fprintf(stderr, "%s: no sound recorded\n", path);
        return false;
    }
    int run = 0, best = 0;
    for (size_t at = 0; at + win <= n; at += win) {
        double s1 = 0, s2 = 0, energy = 0;
        const double c = 2 * std::cos(2 * M_PI * freq / rate);
        for (size_t i = 0; i < win; ++i) {
            const auto lo = uint8_t(bytes[2 * (at + i)]), hi = uint8_t(bytes[2 * (at + i) + 1]);
            const double v = double(int16_t(uint16_t(lo | hi << 8)));
            const double s0 = v + c * s1 - s2;
            s2 = s1, s1 = s0;
            energy += v * v;
        }
        // Power at FREQ against the window's whole power (Parseval).
        const double power = std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2) * 2 / double(win);
        const bool tone = energy > double(win) * 100 && power > energy * 0.6;
        run = tone ? run + 1 : 0;
        best = std::max(best, run);
    }
    std::printf("%s: a %.0f Hz tone for %.2f s at most\n", path, freq, best * 0.25);
    if (best < 4) {
        std::fprintf(stderr, "%s: no %.0f Hz tone of a second or more\n", path, freq);
        return false;
    }
    return true;
}

}  // namespace

// The home screen: what the window says it drew (PNG.json "marks") is there
// in the picture, and looks as a finished game's map does.
bool Home(const Picture& p, const char* path) {
    std::vector<std::string> tags;
    auto marks = SidecarList<7>(path, "marks", &tags);
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "%s: %s\n", path, why);
        return false;
    };
    auto px = [&](float x, float y) { return p.At(std::clamp(int(x), 0, p.w - 1), std::clamp(int(y), 0, p.h - 1)); };
    auto colourAt = [&](float x, float y) {
        const uint8_t* q = px(x, y);
        return plexo::app::Rgba{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1};
    };
    std::vector<std::array<float, 7>> markers, ropes;
    const std::array<float, 7>* current = nullptr;
    const std::array<float, 7>* coin = nullptr;
    const std::array<float, 7>* bar = nullptr;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (tags[i] == "marker" || tags[i] == "marker_current") markers.push_back(marks[i]);
        if (tags[i] == "marker_current") current = &marks[i];
        if (tags[i] == "map_rope") ropes.push_back(marks[i]);
        if (tags[i] == "pill_coin") coin = &marks[i];
        if (tags[i] == "bottom_bar") bar = &marks[i];
    }
    if (!current || markers.size() < 2 || ropes.empty() || !coin || !bar) return fail("the map, the coin pill or the bottom bar is missing");
    // Depth: the sky is deeper at the top than in the middle (left edge, clear of the map).
    const plexo::app::Rgba skyTop = colourAt(3, p.h * 0.03f), skyMiddle = colourAt(3, p.h * 0.55f);
    if (Distance(px(3, p.h * 0.03f), skyMiddle) < 0.15f) return fail("the background is one flat colour");
    // The current marker: gold, the largest.
    for (const auto& m : markers)
        if (m[2] >= (*current)[2] && m[1] != (*current)[1]) return fail("the current level's marker is not the largest");
    const plexo::app::Rgba gold = colourAt((*current)[0] + (*current)[2] * 0.22f, (*current)[1] + (*current)[3] * 0.5f);
    if (!(gold.r > 0.7f && gold.r - gold.b > 0.35f && gold.g > gold.b)) return fail("the current level's marker is not gold");
    // The rope between the current marker and the next one up: its colour
    // down the middle, lit and shaded across, the sky beside it.
    const std::array<float, 7>* next = nullptr;
    for (const auto& m : markers)
        if (m[1] < (*current)[1] && (!next || m[1] > (*next)[1])) next = &m;
    if (!next) return fail("no marker above the current one");
    const float ropeX = ropes.front()[0] + ropes.front()[2] / 2, ropeW = ropes.front()[2] / 1.0f;
    const plexo::app::Rgba rope{ropes.front()[4], ropes.front()[5], ropes.front()[6], 1};
    const float y0 = (*next)[1] + (*next)[3] + 4, y1 = (*current)[1] - 4;
    if (y1 - y0 < 10) return fail("the markers leave no room for the rope");
    int along = 0, rows = 0;
    for (float y = y0; y < y1; y += 2, ++rows)
        if (Distance(px(ropeX, y), rope) < 0.5f) ++along;
    if (along * 10 < rows * 9) return fail("the rope does not run between the markers");
    double lo = 1e9, hi = -1;
    const float mid = (y0 + y1) / 2;
    for (float x = ropeX - ropeW * 0.45f; x <= ropeX + ropeW * 0.45f; x += 1) {
        lo = std::min(lo, Luma(px(x, mid))), hi = std::max(hi, Luma(px(x, mid)));
    }
    if (hi - lo < 30) return fail("the rope is flat: no light and shade across it");
    if (Distance(px(ropeX + ropeW * 1.5f, mid), rope) < 0.3f) return fail("the rope is wider than it says");
    // No marker cut by the screen's edge: one reaching past the top or the
    // bottom shows only the sky there.
    for (const auto& m : markers) {
        for (float edge : {1.0f, float(p.h) - 2}) {
            if (m[1] > edge || m[1] + m[3] < edge) continue;
            for (float x = m[0] + m[2] * 0.2f; x < m[0] + m[2] * 0.8f; x += 2)
                if (Distance(px(x, edge), edge < 2 ? skyTop : colourAt(3, edge)) > 0.12f)
                    return fail("a marker is cut by the screen's edge");
        }
    }
    // The coin pill's coin at its left end.
    const plexo::app::Rgba c = colourAt((*coin)[0] + (*coin)[2] * 0.14f, (*coin)[1] + (*coin)[3] * 0.5f);
    if (!(c.r > 0.7f && c.r - c.b > 0.35f)) return fail("the coin pill shows no coin");
    // The bottom bar across the whole width, not the sky's colour.
    if ((*bar)[0] > 1 || (*bar)[0] + (*bar)[2] < p.w - 1) return fail("the bottom bar does not reach the screen's sides");
    const float barY = std::min(float(p.h) - 2, (*bar)[1] + (*bar)[3] * 0.25f);
    if (Distance(px(p.w * 0.5f, barY), skyMiddle) < 0.2f) return fail("the bottom bar is not drawn");
    std::printf("%s: home map drawn: %zu markers, the rope between them, the sky deepening upwards\n", path,
                markers.size());
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_picture_check demo|popup|card|shown|scene|marks|cleared|dialog|label|bar|same|adframe|promo|banner|home PNG [MAPID ROPES | MIN | TEXT | PNG_B | above | N], or tone RAW RATE FREQ\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "tone") {
        if (argc < 5) return 2;
        return Tone(argv[2], std::atoi(argv[3]), std::atof(argv[4])) ? 0 : 1;
    }
    Picture p;
    // A cleared board is plain by nature; everything else shows a lot.
    if (!Load(argv[2], &p) || !NotBlank(p, argv[2], mode == "cleared" ? 10 : 40)) return 1;
    if (mode == "demo" && argc >= 5) {
        plexo::app::DemoSettings s;
        s.mapId = std::atoi(argv[3]);
        s.ropes = std::atoi(argv[4]);
        int missing = 0;
        for (int i = 0; i < s.ropes; ++i) {
            glm::vec2 at = plexo::app::DemoRopeMiddleOnScreen(s, p.w, p.h, i);
            plexo::app::Rgba want = i == 2 ? plexo::app::RopeWarningColor(i) : plexo::app::RopeColor(i);
            if (!ColourNear(p, at, want, 4)) {
                std::fprintf(stderr, "%s: rope %d not seen at (%.0f, %.0f)\n", argv[2], i, at.x, at.y);
                ++missing;
            }
        }
        // Ropes cross: one may lie under another at its middle.
        if (missing > s.ropes / 4) return 1;
        std::printf("%s: %d of %d ropes seen where the scene puts them\n", argv[2], s.ropes - missing, s.ropes);
    } else if (mode == "popup") {
        // A popup dims the screen's edges and shows a light card in the middle.
        auto lum = [&](int x, int y) {
            const uint8_t* c = p.At(x, y);
            return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
        };
        double edge = (lum(4, p.h / 2) + lum(p.w - 5, p.h / 2)) / 2;
        int lightCentre = 0, samples = 0;
        for (int y = p.h * 2 / 5; y < p.h * 3 / 5; y += 4) {
            for (int x = p.w / 4; x < p.w * 3 / 4; x += 4, ++samples) lightCentre += lum(x, y) > 200;
        }
        std::printf("%s: edge brightness %.0f, light centre %d/%d\n", argv[2], edge, lightCentre, samples);
        if (edge > 160 || lightCentre < samples / 3) {
            std::fprintf(stderr, "%s: no popup shown\n", argv[2]);
            return 1;
        }
    } else if (mode == "card") {
        auto cards = SidecarList<7>(argv[2], "cards");
        if (cards.empty()) {
            std::fprintf(stderr, "%s: no dialog card on screen\n", argv[2]);
            return 1;
        }
        const auto& c = cards.back();  // the newest popup draws last
        auto lum = [&](int x, int y) {
            x = std::clamp(x, 0, p.w - 1), y = std::clamp(y, 0, p.h - 1);
            const uint8_t* q = p.At(x, y);
            return 0.3 * q[0] + 0.59 * q[1] + 0.11 * q[2];
        };
        // Inside the card, near its top-left corner below the title band
        // (clear of titles and buttons): the card's colour.
        glm::vec2 inside{c[0] + c[2] * 0.1f, c[1] + c[3] * 0.28f};
        if (!ColourNear(p, inside, {c[4], c[5], c[6], 1}, 6)) {
            std::fprintf(stderr, "%s: the card is not where the window put it\n", argv[2]);
            return 1;
        }
        // Beside the card the screen is dimmed: darker than the card.
        double card = lum(int(inside.x), int(inside.y));
        double beside = lum(int(c[0] * 0.5f), int(c[1] + c[3] * 0.5f));
        std::printf("%s: card at (%.0f, %.0f) %.0fx%.0f, brightness %.0f inside, %.0f beside\n", argv[2], c[0], c[1], c[2],
                    c[3], card, beside);
        if (beside > card - 40) {
            std::fprintf(stderr, "%s: the screen under the popup is not dimmed\n", argv[2]);
            return 1;
        }
    } else if (mode == "bar" && argc >= 4) {
        Picture later;
        if (!Load(argv[3], &later) || !Bars(p, argv[2], later, argv[3])) return 1;
    } else if (mode == "label" && argc >= 4) {
        std::vector<std::string> texts;
        auto labels = SidecarList<8>(argv[2], "labels", &texts);
        bool seen = false, inked = false;
        for (size_t i = 0; i < labels.size() && !inked; ++i) {
            if (StripTags(texts[i]) != argv[3]) continue;
            seen = true;
            inked = LabelInked(p, argv[2], labels[i], argv[3], false);
        }
        if (!seen) std::fprintf(stderr, "%s: no label \"%s\" on screen\n", argv[2], argv[3]);
        if (!inked) return 1;
    } else if (mode == "same" && argc >= 4) {
        Picture q;
        if (!Load(argv[3], &q)) return 1;
        if (q.w != p.w || q.h != p.h) {
            std::fprintf(stderr, "%s: %dx%d, %s: %dx%d\n", argv[2], p.w, p.h, argv[3], q.w, q.h);
            return 1;
        }
        // Blending in another order moves a colour by a level; a surface
        // crossing another may fall to either at a pixel. Anything drawn in
        // the wrong place or missing shows over many more.
        size_t off = 0;
        for (size_t i = 0; i < p.px.size(); i += 4) {
            int most = 0;
            for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(p.px[i + c]) - int(q.px[i + c])));
            if (most > 8) ++off;
        }
        const size_t allowed = size_t(p.w) * size_t(p.h) / 2000;
        std::printf("%s and %s: %zu pixels differ (at most %zu may)\n", argv[2], argv[3], off, allowed);
        if (off > allowed) return 1;
    } else if (mode == "adframe") {
        if (!AdFrame(p, argv[2])) return 1;
    } else if (mode == "promo" && argc >= 4) {
        if (!PromoFrames(p, argv[2], std::atoi(argv[3]))) return 1;
    } else if (mode == "banner") {
        if (!Banner(p, argv[2], argc >= 4 && std::string(argv[3]) == "above")) return 1;
    } else if (mode == "home") {
        if (!Home(p, argv[2])) return 1;
    } else if (mode == "dialog" && argc >= 4) {
        if (!Dialog(p, argv[2], argv[3])) return 1;
    } else if (mode == "marks" && argc >= 4) {
        size_t inked = 0, seen = 0;
        for (const auto& m : SidecarList<7>(argv[2], "pinMarks")) {
            if (m[3] < 0.5f) continue;
            ++inked;
            const bool white = m[4] > 0.5f;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const int x = int(m[0]) + dx, y = int(m[1]) + dy;
                    if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
                    const uint8_t* q = p.At(x, y);
                    const int lo = std::min({q[0], q[1], q[2]}), hi = std::max({q[0], q[1], q[2]});
                    found = white ? lo > 215 : hi < 80;
                }
            if (found) ++seen;
            else std::fprintf(stderr, "%s: mark %d not seen at (%.0f, %.0f)\n", argv[2], int(m[2]), m[0], m[1]);
        }
        std::printf("%s: %zu of %zu marks seen on their pins\n", argv[2], seen, inked);
        if (seen < size_t(std::atoi(argv[3])) || seen * 4 < inked * 3) return 1;
    } else if (mode == "scene" || mode == "cleared") {
        if (!HasSidecar(argv[2])) {
            std::fprintf(stderr, "%s: no %s.json beside it\n", argv[2], argv[2]);
            return 1;
        }
        auto ropes = SidecarRopes(argv[2]);
        if (mode == "cleared") {
            if (!ropes.empty()) {
                std::fprintf(stderr, "%s: %zu ropes still on the board\n", argv[2], ropes.size());
                return 1;
            }
            std::printf("%s: board cleared\n", argv[2]);
            return 0;
        }
        size_t want = argc >= 4 ? size_t(std::atoi(argv[3])) : 1;
        size_t seen = 0;
        for (const auto& r : ropes) {
            if (ColourNear(p, {r[0], r[1]}, {r[2], r[3], r[4], 1}, 4)) ++seen;
            else std::fprintf(stderr, "%s: rope not seen at (%.0f, %.0f)\n", argv[2], r[0], r[1]);
        }
        std::printf("%s: %zu of %zu ropes seen where the scene puts them\n", argv[2], seen, ropes.size());
        // Ropes cross: one may lie under another at its middle.
        if (ropes.size() < want || seen * 4 < ropes.size() * 3) return 1;
    } else if (mode != "shown") {
        std::fprintf(stderr, "unknown check %s\n", mode.c_str());
        return 2;
    }
    return 0;
}
