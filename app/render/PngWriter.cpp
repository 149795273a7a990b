/*
 * Converts RGBA pixels to PNG bytes and back, with zlib doing the compression and checksums.
 * Encoding filters the rows, packs them into one zlib stream and wraps it in chunks; WritePng puts
 * that result on disk. Decoding walks the chunks, joins the packed data, unpacks it and undoes
 * each row's filter from the pixels already restored.
 */
#include "app/render/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace plexo::app {
namespace {

// PNG stores integers with the high byte first, whatever the machine's own order: 640 becomes 00
// 00 02 80.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    Put32(out, uint32_t(size));
    // The CRC covers the type and the data but not the length, so its start is marked after the
    // length is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, uInt(size + 4));
    Put32(out, uint32_t(crc));
}

// Picks whichever of left, up and upper-left is nearest to a + b - c. Ties must go to a, then b,
// as the format fixes that order: a = 100, b = 110, c = 100 gives p = 110 and returns b.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height) {
    // Each row gets the "up" filter: screen pictures have long flat runs, and
    // it costs nothing to choose.
    const size_t stride = size_t(width) * 4;
    // Each row has one extra leading byte that names its filter.
    std::vector<uint8_t> raw((stride + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + size_t(y) * (stride + 1);
        const uint8_t* cur = rgba + size_t(y) * stride;
        // The first row has nothing above it, so it is stored unfiltered (0); the others use "up"
        // (2).
        row[0] = y == 0 ? 0 : 2;
        // Differences wrap modulo 256 and the decoder's sum wraps back: 5 under 10 is stored as
        // 251, and 251 + 10 = 261 becomes 5 again.
        for (size_t i = 0; i < stride; ++i) row[1 + i] = y == 0 ? cur[i] : uint8_t(cur[i] - cur[i - stride]);
    }
    // packedSize goes in as the worst-case capacity and comes back as the real length, hence the
    // resize after compressing.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(width));
    Put32(ihdr, uint32_t(height));
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr.data(), ihdr.size());
    Chunk(out, "IDAT", packed.data(), packed.size());
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
    std::vector<uint8_t> bytes = EncodePng(rgba, width, height);
    // The temporary file sits beside the target so that the rename stays within one file system.
    // The inner scope closes the stream before the rename.
    std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            if (error) *error = "cannot open " + tmp + " for writing: " + std::strerror(errno);
            return false;
        }
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Writes are buffered, so a full disk may show only here; an earlier failed write also
        // leaves the stream in a failed state and is caught too.
        if (!f.flush()) {
            if (error) *error = "cannot write " + tmp + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool DecodePng(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSig, 8) != 0) return false;
    size_t pos = 8;
    int w = 0, h = 0;
    std::vector<uint8_t> packed;
    // 12 bytes are the least a chunk takes: length, type and CRC. This condition also keeps the
    // subtraction in the next check from wrapping below zero.
    while (pos + 12 <= file.size()) {
        uint32_t len = Get32(&file[pos]);
        if (len > file.size() - pos - 12) return false;
        const uint8_t* type = &file[pos + 4];
        const uint8_t* data = &file[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return false;
            w = int(Get32(data));
            h = int(Get32(data + 4));
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
            // Sizes of 2^31 and up turn negative in the cast and are refused here. The upper limit
            // bounds the buffers below to about 268 MB each.
            if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // unpacking.
            packed.insert(packed.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + len;
    }
    // Still zero when no IHDR came before the end.
    if (w == 0) return false;
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> raw((stride + 1) * size_t(h));
    uLongf rawSize = uLongf(raw.size());
    // The unpacked size must match exactly, so a stream too short for the declared picture is
    // refused as well.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size()) return false;
    rgba->assign(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (stride + 1);
        uint8_t* cur = rgba->data() + size_t(y) * stride;
        const uint8_t* up = y > 0 ? cur - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // a, b and c are the same channel of the pixels to the left, above and upper left,
            // already decoded; those outside the picture count as 0.
            int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
            int x = row[1 + i];
            switch (row[0]) {
                case 0: break;
                case 1: x += a; break;
                case 2: x += b; break;
                case 3: x += (a + b) / 2; break;
                case 4: x += Paeth(a, b, c); break;
                default: return false;
            }
            cur[i] = uint8_t(x);
        }
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace plexo::app
