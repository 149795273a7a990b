/*
 * Turns text with simple markup into runs of one colour and weight, and reads UTF-8 a code point
 * at a time. ParseRichText keeps a stack of colours and a count of open bold tags, closing the
 * current run whenever a tag may change either. Colour tags are read by ParseColor. Markup it does
 * not recognise stays in the text as written.
 */
#include "app/render/RichText.h"

#include <cctype>
#include <cstdint>

namespace plexo::app {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower is undefined for negative values, which a plain char above 0x7F may have, hence the
    // cast.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Accepts a colour name in any case or # with 3, 4, 6 or 8 hex digits, optionally in matching
// quotes. On failure out is left untouched.
bool ParseColor(const std::string& raw, Rgba* out) {
    std::string s = raw;
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    if (!s.empty() && s[0] == '#') {
        std::string h = s.substr(1);
        // Checked up front because the helpers below would mix Hex's -1 into the colour.
        for (char c : h) {
            if (Hex(c) < 0) return false;
        }
        auto byte = [&](size_t i) { return float(Hex(h[i]) * 16 + Hex(h[i + 1])) / 255.0f; };
        // A single digit stands for itself doubled: 8 * 17 = 136 = 0x88, and f gives 255.
        auto nib = [&](size_t i) { return float(Hex(h[i]) * 17) / 255.0f; };
        if (h.size() == 3) *out = {nib(0), nib(1), nib(2), 1};
        else if (h.size() == 4) *out = {nib(0), nib(1), nib(2), nib(3)};
        else if (h.size() == 6) *out = {byte(0), byte(2), byte(4), 1};
        else if (h.size() == 8) *out = {byte(0), byte(2), byte(4), byte(6)};
        else return false;
        return true;
    }
    struct Named {
        const char* name;
        Rgba c;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},          {"white", {1, 1, 1, 1}},        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},       {"lime", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},         {"orange", {1, 0.647f, 0, 1}},  {"purple", {0.5f, 0, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},           {"aqua", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
        {"silver", {0.75f, 0.75f, 0.75f, 1}}, {"navy", {0, 0, 0.5f, 1}}, {"olive", {0.5f, 0.5f, 0, 1}},
        {"teal", {0, 0.5f, 0.5f, 1}},     {"maroon", {0.5f, 0, 0, 1}},
    };
    std::string l = Lower(s);
    for (const auto& n : kNames) {
        if (l == n.name) {
            *out = n.c;
            return true;
        }
    }
    return false;
}

std::vector<TextRun> ParseRichText(const std::string& text, Rgba baseColor, bool baseBold) {
    std::vector<TextRun> runs;
    // The base colour stays at the bottom and is never popped, so colors.back() is valid even
    // after stray closing tags.
    std::vector<Rgba> colors{baseColor};
    // A count rather than a flag, so in <b><b>x</b>y</b> the y is still bold.
    int bold = 0;
    std::string cur;
    auto flush = [&] {
        // Empty runs are dropped, so adjacent tags add nothing and empty text gives an empty
        // result.
        if (!cur.empty()) runs.push_back({cur, colors.back(), baseBold || bold > 0});
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t end = text.find('>', i + 1);
            if (end != std::string::npos) {
                std::string tag = text.substr(i + 1, end - i - 1);
                std::string l = Lower(tag);
                bool known = true;
                if (l.rfind("color=", 0) == 0) {
                    Rgba c;
                    if (ParseColor(tag.substr(6), &c)) {
                        // The text so far belongs to the old colour, so it must be flushed before
                        // the stack changes; the same holds for the other tags that flush.
                        flush();
                        // Fading the base colour fades tagged words with it: #ff000080 on a base
                        // alpha of 0.5 ends at about 0.25. An enclosing tag's alpha plays no part.
                        c.a *= baseColor.a;
                        colors.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (l == "/color") {
                    flush();
                    if (colors.size() > 1) colors.pop_back();
                } else if (l == "b") {
                    flush();
                    ++bold;
                } else if (l == "/b") {
                    flush();
                    if (bold > 0) --bold;
                } else if (l == "i" || l == "/i" || l == "/size" || l.rfind("size=", 0) == 0) {
                    // Shown as plain text in our font; the words stay.
                } else {
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // An unknown tag gives up only its "<" as text and scanning goes on right behind it. In "1
        // < 2 <b>ok</b>" the first "<" reaches to the ">" of <b> and fails, yet <b> is still found
        // on its own.
        cur += text[i++];
    }
    flush();
    return runs;
}

// Decodes the code point at *pos and moves *pos past it; the caller must keep *pos below s.size().
// It advances by at least one byte, so a loop over broken text still ends.
uint32_t NextCodepoint(const std::string& s, size_t* pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = *pos, n = s.size();
    unsigned char c = p[i];
    // The bounds test comes first, so a sequence cut off by the end of the string counts as
    // malformed.
    auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    // What malformed input yields: the replacement character for one byte, after which decoding
    // resumes at the next.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0 && cont(1)) {
        cp = (uint32_t(c & 0x1F) << 6) | (p[i + 1] & 0x3F);
        len = 2;
        // Values that would fit a shorter form are refused, though their bytes are still consumed:
        // C0 80 gives one U+FFFD, not a zero.
        if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC, the euro sign.
        cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
        len = 3;
        // D800 to DFFF are UTF-16 surrogates, which are not characters in their own right.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        cp = (uint32_t(c & 0x07) << 18) | (uint32_t(p[i + 1] & 0x3F) << 12) | (uint32_t(p[i + 2] & 0x3F) << 6) |
             (p[i + 3] & 0x3F);
        len = 4;
        // Unicode ends at 10FFFF, though four bytes could hold more.
        if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    *pos = i + len;
    return cp;
}

}  // namespace plexo::app
