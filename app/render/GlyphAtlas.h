#pragma once
// Glyphs rasterised by SDL2_ttf into single-channel atlas pages, cached by
// font, pixel size and code point. Text is drawn at the window's real pixel
// size, so it stays sharp at any window size.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/render/FontFiles.h"

namespace plexo::app {

enum class FontFace { Regular = 0, Bold = 1, Icons = 2 };

struct Glyph {
    int page = -1;            // atlas page, -1 when the glyph is blank (space)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int w = 0, h = 0;         // bitmap size in pixels
    int offsetX = 0;          // from the pen position to the bitmap's left edge
    int offsetY = 0;          // from the line's top to the bitmap's top edge
    int advance = 0;
};

class GlyphAtlas {
public:
    GlyphAtlas();
    ~GlyphAtlas();
    bool Init(const FontPaths& paths, std::string* error);
    void Shutdown();

    const Glyph& Get(FontFace face, int px, uint32_t codepoint);
    int Kerning(FontFace face, int px, uint32_t a, uint32_t b);
    int LineSkip(FontFace face, int px);
    int Ascent(FontFace face, int px);
    unsigned PageTexture(int page) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plexo::app
