/*
 * Encodes small generated RGBA images and checks that decoding returns the same size and bytes,
 * that the chunks sit where the format puts them, and that damaged input is refused. The last test
 * writes to disk and compares the file with a second in-memory encoding, so it relies on equal
 * pixels giving equal bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/render/PngWriter.h"

namespace plexo::app {
namespace {

// Rows are packed without padding, four bytes a pixel, and values wrap at 256. Red follows x and
// green follows y, so swapped axes or channels change the bytes: pixel (2, 1) is 14, 13, 9, 255.
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            q[0] = uint8_t(x * 7), q[1] = uint8_t(y * 13), q[2] = uint8_t((x ^ y) * 3), q[3] = 255;
        }
    }
    return p;
}

TEST(Png, RoundTripsPixelsExactly) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{64, 17}}) {
        std::vector<uint8_t> px = Pattern(w, h);
        std::vector<uint8_t> file = EncodePng(px.data(), w, h);
        int rw = 0, rh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(DecodePng(file, &rw, &rh, &back));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(back, px);
    }
}

TEST(Png, HasTheSignatureAndHeaderViewersExpect) {
    std::vector<uint8_t> px = Pattern(2, 2);
    std::vector<uint8_t> f = EncodePng(px.data(), 2, 2);
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 is the 8-byte signature plus the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), so the fixed offsets below are in range.
    ASSERT_GT(f.size(), 33u);
    EXPECT_TRUE(std::equal(sig, sig + 8, f.begin()));
    EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "IHDR");
    EXPECT_EQ(f[24], 8);  // bit depth
    EXPECT_EQ(f[25], 6);  // RGBA
    // IEND carries no data, so only its 4-byte checksum follows the type.
    EXPECT_EQ(std::string(f.end() - 8, f.end() - 4), "IEND");
}

TEST(Png, RejectsDamagedFiles) {
    std::vector<uint8_t> px = Pattern(8, 8);
    std::vector<uint8_t> good = EncodePng(px.data(), 8, 8);
    int w, h;
    std::vector<uint8_t> out;
    // The first half keeps the signature, so the refusal has to come from what follows it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    EXPECT_FALSE(DecodePng(cut, &w, &h, &out));
    std::vector<uint8_t> noSig = good;
    noSig[1] = 'X';
    EXPECT_FALSE(DecodePng(noSig, &w, &h, &out));
    EXPECT_FALSE(DecodePng({}, &w, &h, &out));
}

TEST(Png, WriteGoesThroughATemporaryFileAndReportsFailures) {
    std::string path = ::testing::TempDir() + "plexo_png_test.png";
    std::vector<uint8_t> px = Pattern(4, 4);
    std::string error;
    ASSERT_TRUE(WritePng(path, px.data(), 4, 4, &error)) << error;
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, EncodePng(px.data(), 4, 4));
    // Opening fails only if the temporary file is gone after a successful write.
    std::ifstream part(path + ".part");
    EXPECT_FALSE(part.good());
    std::remove(path.c_str());
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", px.data(), 4, 4, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace plexo::app
