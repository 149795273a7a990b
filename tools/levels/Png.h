#pragma once
// A small RGB image and a PNG encoder (stored deflate blocks, no compression
// library needed), for the report's pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace plexo::levels {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

class Image {
public:
    Image(int w, int h, Rgb fill = {255, 255, 255});
    int Width() const { return w_; }
    int Height() const { return h_; }
    void Set(int x, int y, Rgb c);
    void Fill(int x0, int y0, int x1, int y1, Rgb c);  // inclusive-exclusive
    void Line(float x0, float y0, float x1, float y1, Rgb c, float width = 1.0f);
    void Disc(float cx, float cy, float radius, Rgb c);
    // 3 × 5 digits and a few letters, scaled.
    void Text(int x, int y, const std::string& s, Rgb c, int scale = 1);
    std::string EncodePng() const;
    bool WritePng(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

}  // namespace plexo::levels
