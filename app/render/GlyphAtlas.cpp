/*
 * Draws glyphs with SDL_ttf on first use and packs them into GL textures that text can be drawn
 * from. Get looks in the glyph cache and, on a miss, has Rasterise render the character, crop it,
 * place it on the newest page and note its page and texture coordinates. The metric calls share
 * the font cache but touch no texture. Init must come first, and both Get and Shutdown need the GL
 * context current.
 */
#include "app/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace plexo::app {
namespace {
constexpr int kPageSize = 1024;
constexpr int kMinPx = 6, kMaxPx = 400;
}  // namespace

struct GlyphAtlas::Impl {
    FontPaths paths;
    bool ttfStarted = false;
    // Keyed by face and pixel size, since each size is opened as a font of its own.
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    // Map entries do not move when others are added, so a reference from Get holds until Shutdown
    // clears the map.
    std::map<std::tuple<int, int, uint32_t>, Glyph> glyphs;
    std::vector<GLuint> pages;
    // Packing cursor on the newest page: the next free column, the top of the current row and the
    // tallest glyph in that row.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    Glyph blank;

    TTF_Font* Font(FontFace face, int px) {
        // Clamped here as well as in Get, because the metric calls pass their size straight on.
        px = std::clamp(px, kMinPx, kMaxPx);
        auto key = std::make_pair(int(face), px);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        const std::string& file = face == FontFace::Icons ? paths.icons : face == FontFace::Bold ? paths.bold : paths.regular;
        TTF_Font* f = TTF_OpenFont(file.c_str(), px);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        else SDL_Log("plexo-vora: cannot open font %s at %d px: %s", file.c_str(), px, TTF_GetError());
        // A failed open is stored as null, so it is logged once and not tried again for each
        // glyph.
        fonts[key] = f;
        return f;
    }

    void NewPage() {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Zeroed texels keep the gaps between glyphs empty when linear filtering reads across an
        // edge.
        std::vector<uint8_t> zero(size_t(kPageSize) * kPageSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages.push_back(tex);
        // Earlier pages keep their textures, as cached glyphs still point to them, but get no new
        // glyphs.
        shelfX = shelfY = shelfH = 0;
    }

    Glyph Rasterise(FontFace face, int px, uint32_t cp) {
        Glyph g;
        TTF_Font* f = Font(face, px);
        if (!f) return g;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return g;
        // Set before rendering, so a glyph without a picture still moves the pen.
        g.advance = adv;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
        if (!s) return g;
        // A fixed 32-bit layout puts alpha in the top byte, where alphaAt reads it.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!conv) return g;
        // Crop to the inked pixels: SDL_ttf's surface spans the whole line.
        SDL_LockSurface(conv);
        // The bounds start inside out. If no pixel has ink, as for a space, x1 stays -1 and the
        // glyph takes no room on a page.
        int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
        auto alphaAt = [&](int x, int y) {
            const auto* row = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * size_t(conv->pitch);
            uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
            return uint8_t(p >> 24);
        };
        for (int y = 0; y < conv->h; ++y) {
            for (int x = 0; x < conv->w; ++x) {
                if (alphaAt(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 >= 0) {
            g.w = x1 - x0 + 1;
            g.h = y1 - y0 + 1;
            // A negative left bearing is added back: with minx at -2 and ink from column 0 the
            // offset is -2, left of the pen.
            g.offsetX = x0 + std::min(0, minx);
            g.offsetY = y0;
            if (g.w + 2 > kPageSize || g.h + 2 > kPageSize) {
                SDL_UnlockSurface(conv);
                SDL_FreeSurface(conv);
                // A glyph too big for a page keeps its advance but has no size to draw.
                g.w = g.h = 0;
                return g;
            }
            if (pages.empty()) NewPage();
            // One texel stays free after each glyph so neighbours do not bleed in. At shelfX 1000
            // a glyph 30 wide needs 1031, so it opens a new row; below a first row 40 high that
            // row starts at 41.
            if (shelfX + g.w + 1 > kPageSize) {
                shelfX = 0;
                shelfY += shelfH + 1;
                shelfH = 0;
            }
            // Tested after the row change, which may have moved shelfY. A fresh page has room,
            // since oversized glyphs were turned away above.
            if (shelfY + g.h + 1 > kPageSize) NewPage();
            std::vector<uint8_t> bits(size_t(g.w) * size_t(g.h));
            for (int y = 0; y < g.h; ++y) {
                for (int x = 0; x < g.w; ++x) bits[size_t(y) * size_t(g.w) + size_t(x)] = alphaAt(x0 + x, y0 + y);
            }
            glBindTexture(GL_TEXTURE_2D, pages.back());
            // Rows are tightly packed single bytes, while GL's default expects each row to start
            // on a multiple of four.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE, bits.data());
            g.page = int(pages.size()) - 1;
            g.u0 = float(shelfX) / kPageSize;
            g.v0 = float(shelfY) / kPageSize;
            g.u1 = float(shelfX + g.w) / kPageSize;
            g.v1 = float(shelfY + g.h) / kPageSize;
            shelfX += g.w + 1;
            shelfH = std::max(shelfH, g.h);
        }
        SDL_UnlockSurface(conv);
        SDL_FreeSurface(conv);
        return g;
    }
};

GlyphAtlas::GlyphAtlas() : impl_(std::make_unique<Impl>()) {}
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Init(const FontPaths& paths, std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("SDL2_ttf: ") + TTF_GetError();
        return false;
    }
    impl_->ttfStarted = true;
    impl_->paths = paths;
    // Opening these two early turns a bad file into an error at start. Bold is opened when first
    // asked for, and a failure there is only logged.
    for (FontFace f : {FontFace::Regular, FontFace::Icons}) {
        if (!impl_->Font(f, 32)) {
            *error = std::string("cannot open ") + (f == FontFace::Icons ? paths.icons : paths.regular) + ": " + TTF_GetError();
            return false;
        }
    }
    return true;
}

// Fonts must be closed before TTF_Quit, and the page textures need the context still alive.
void GlyphAtlas::Shutdown() {
    for (auto& [k, f] : impl_->fonts) {
        if (f) TTF_CloseFont(f);
    }
    impl_->fonts.clear();
    impl_->glyphs.clear();
    if (!impl_->pages.empty()) glDeleteTextures(GLsizei(impl_->pages.size()), impl_->pages.data());
    impl_->pages.clear();
    if (impl_->ttfStarted) TTF_Quit();
    impl_->ttfStarted = false;
}

const Glyph& GlyphAtlas::Get(FontFace face, int px, uint32_t cp) {
    // Clamping before the key is made lets sizes 2 and 6 share one entry. A glyph that failed is
    // cached too, so it is not rendered again.
    px = std::clamp(px, kMinPx, kMaxPx);
    auto key = std::make_tuple(int(face), px, cp);
    auto it = impl_->glyphs.find(key);
    if (it != impl_->glyphs.end()) return it->second;
    return impl_->glyphs.emplace(key, impl_->Rasterise(face, px, cp)).first->second;
}

int GlyphAtlas::Kerning(FontFace face, int px, uint32_t a, uint32_t b) {
    TTF_Font* f = impl_->Font(face, px);
    return f ? TTF_GetFontKerningSizeGlyphs32(f, a, b) : 0;
}

int GlyphAtlas::LineSkip(FontFace face, int px) {
    TTF_Font* f = impl_->Font(face, px);
    // Without a font the requested size stands in, so lines still keep some distance.
    return f ? TTF_FontLineSkip(f) : px;
}

int GlyphAtlas::Ascent(FontFace face, int px) {
    TTF_Font* f = impl_->Font(face, px);
    return f ? TTF_FontAscent(f) : px;
}

unsigned GlyphAtlas::PageTexture(int page) const {
    // An unknown page gives 0, GL's name for no texture.
    return page >= 0 && size_t(page) < impl_->pages.size() ? impl_->pages[size_t(page)] : 0;
}

}  // namespace plexo::app
