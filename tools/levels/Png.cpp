/*
 * Draws into a plain pixel array and turns it into PNG bytes. Lines are made of discs and text is
 * made of filled blocks, and all drawing is clipped to the image, so callers may draw partly
 * outside it. Encoding lays the rows out as raw RGB, deflates them with zlib and wraps the result
 * in checksummed chunks.
 */
#include "Png.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace plexo::levels {
namespace {

// Table-driven CRC-32 in the reflected form PNG uses, over the bytes from `from` to the end. The
// first call fills the table.
std::uint32_t Crc(const std::string& s, std::size_t from) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < s.size(); ++i) c = table[(c ^ static_cast<unsigned char>(s[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers with the high byte first: 258 becomes the bytes 0, 0, 1, 2.
void Be32(std::string& o, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data. An empty IEND
// therefore has length 0 but still a checksum over its four letters.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type;
    body += data;
    out += body;
    Be32(out, Crc(body, 0));
}

// 3 × 5 glyphs, rows top to bottom, 3 bits each (MSB left).
const char* Glyph(char ch) {
    switch (ch) {
        case '0': return "\7\5\5\5\7";
        case '1': return "\2\6\2\2\7";
        case '2': return "\7\1\7\4\7";
        case '3': return "\7\1\7\1\7";
        case '4': return "\5\5\7\1\1";
        case '5': return "\7\4\7\1\7";
        case '6': return "\7\4\7\5\7";
        case '7': return "\7\1\1\1\1";
        case '8': return "\7\5\7\5\7";
        case '9': return "\7\5\7\1\7";
        case '_': return "\0\0\0\0\7";
        case '-': return "\0\0\7\0\0";
        case '.': return "\0\0\0\0\2";
        case 'L': return "\4\4\4\4\7";
        case 'R': return "\6\5\6\5\5";
        case 'M': return "\5\7\7\5\5";
        case 'T': return "\7\2\2\2\2";
        case 'S': return "\7\4\7\1\7";
        case 'V': return "\5\5\5\5\2";
        case 'D': return "\6\5\5\5\6";
        default: return "\0\0\0\0\0";
    }
}

}  // namespace

Image::Image(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), fill) {}

// Pixels outside are dropped silently; Disc, and Line through it, rely on this at the edges.
void Image::Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<std::size_t>(y * w_ + x)] = c;
}

// The bounds are clipped once up front, so the inner loop can write without a check. A rectangle
// wholly outside leaves the loops empty.
void Image::Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) px_[static_cast<std::size_t>(y * w_ + x)] = c;
}

// A pixel is painted when its centre, at +0.5, lies within the radius. The scanned box is one
// pixel larger on each side to make up for truncation.
void Image::Disc(float cx, float cy, float r, Rgb c) {
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
            if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Set(x, y, c);
}

void Image::Line(float x0, float y0, float x1, float y1, Rgb c, float width) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // Two steps per pixel leave no gaps between discs: a length of 10 gives 20 steps and 21 discs.
    // The minimum of 1 keeps a zero-length line from dividing by zero.
    int steps = std::max(1, static_cast<int>(len * 2));
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f + 0.3f, c);
    }
}

// Mask 4 >> col picks the left column first, so a row of 6 (binary 110) fills the left two. Each
// character advances 4 cells, 3 for the glyph and 1 for the gap; unknown characters leave a blank.
void Image::Text(int x, int y, const std::string& s, Rgb c, int scale) {
    for (char ch : s) {
        const char* g = Glyph(ch);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row] & (4 >> col)) Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
        x += 4 * scale;
    }
}

std::string Image::EncodePng() const {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(h_ * (w_ * 3 + 1)));
    for (int y = 0; y < h_; ++y) {
        // Each row starts with filter type 0, meaning unfiltered bytes. A row 2 pixels wide thus
        // takes 1 + 2 * 3 = 7 bytes.
        raw.push_back(0);
        for (int x = 0; x < w_; ++x) {
            const Rgb& p = px_[static_cast<std::size_t>(y * w_ + x)];
            raw.push_back(static_cast<char>(p.r));
            raw.push_back(static_cast<char>(p.g));
            raw.push_back(static_cast<char>(p.b));
        }
    }
    // Contact sheets are large and mostly flat colour: deflate them properly.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    // The buffer has the worst-case size; compress2 puts the real size in zlen, and the resize
    // below cuts off the unused tail.
    std::string z(zlen, '\0');
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    z.resize(zlen);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, static_cast<std::uint32_t>(w_));
    Be32(ihdr, static_cast<std::uint32_t>(h_));
    // Bit depth 8 and colour type 2 (RGB), then three zero bytes. The explicit length is needed
    // because the string would otherwise end at the first zero.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

bool Image::WritePng(const std::string& path) const {
    // Binary mode keeps newline bytes in the signature and the compressed data from being
    // translated on platforms that do so.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << EncodePng();
    return static_cast<bool>(f);
}

}  // namespace plexo::levels
