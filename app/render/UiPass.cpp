/*
 * Turns a frame's list of UI items into triangles and draws them in list order with one shader,
 * blended over what the framebuffer already holds. Render scales canvas units to window pixels and
 * hands each visible item to Panel, Icon, Text or Image, which all end in Quad. Quad appends six
 * vertices and extends the last batch, or opens a new one when the texture or clip changes; Render
 * then uploads all vertices at once and issues one draw per batch. The clip, gradient and style
 * parameter reach Quad through members of Impl, so they must be set before it is called. Init has
 * to succeed before Render, and both need a current GL context, as does Shutdown.
 */
#include "app/render/UiPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "app/render/GlShader.h"
#include "app/render/GlyphAtlas.h"
#include "app/render/RichText.h"

namespace plexo::app {
namespace {

// Positions arrive in window pixels from the top-left corner, while clip space has y pointing up,
// so y is flipped. In an 800 by 600 window the point (200, 0) becomes (-0.5, 1.0).
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aParam;
layout(location = 5) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vParam;
out vec4 vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParam = aParam;
    vOutline = aOutline;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Mode 0: rounded rectangle from its distance field (anti-aliased edge and
// border); mode 1: a glyph from the atlas; mode 2: a soft drop shadow;
// mode 3: a picture (RGBA texture) tinted by the colour; 4: a rope; 5: a
// burst of rays; 6: a soft round light.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vParam;
in vec4 vOutline;
uniform sampler2D uAtlas;
out vec4 fragColor;
float roundRect(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float mode = vParam.y;
    if (mode > 2.5 && mode < 3.5) {
        fragColor = texture(uAtlas, vUv) * vColor;
        return;
    }
    if (mode > 3.5 && mode < 4.5) {
        // A rope: lit across its shorter side, strands twisting along it.
        // The strands follow the window's own pixels, so pieces laid end to
        // end read as one rope.
        float d = roundRect(vShape.xy, vShape.zw, vParam.x);
        float inside = clamp(0.5 - d, 0.0, 1.0);
        bool upright = vShape.w >= vShape.z;
        float across = clamp(upright ? vShape.x / vShape.z : vShape.y / vShape.w, -1.0, 1.0);
        float along = upright ? gl_FragCoord.y : gl_FragCoord.x;
        float period = max(vParam.w, 4.0);
        float s = fract((along + across * period * 0.9) / period);
        float groove = smoothstep(0.0, 0.2, s) * smoothstep(1.0, 0.8, s);
        float shade = sqrt(max(0.0, 1.0 - across * across));
        vec3 c = vColor.rgb * (0.45 + 0.62 * shade) * mix(0.70, 1.0, groove);
        c += vec3(pow(max(0.0, 1.0 - abs(across + 0.38) * 3.2), 2.0) * 0.40 * groove);
        if (vParam.z > 0.0) {
            float inner = clamp(0.5 - (d + vParam.z), 0.0, 1.0);
            c = mix(vOutline.rgb, c, inner);
        }
        fragColor = vec4(c, vColor.a * inside);
        return;
    }
    if (mode > 4.5 && mode < 5.5) {
        // A burst: rays turning about the centre, fading outwards.
        vec2 p = vShape.xy / min(vShape.z, vShape.w);
        float r = length(p);
        float rays = smoothstep(-0.3, 0.3, sin((atan(p.y, p.x) + vParam.w) * 12.0));
        float fall = 1.0 - smoothstep(0.12, 1.0, r);
        fragColor = vec4(vColor.rgb, vColor.a * rays * fall);
        return;
    }
    if (mode > 5.5) {
        // A soft round light.
        float r = length(vShape.xy / vShape.zw);
        float a = 1.0 - smoothstep(0.0, 1.0, r);
        fragColor = vec4(vColor.rgb, vColor.a * a * a);
        return;
    }
    if (mode > 0.5 && mode < 1.5) {
        float a = texture(uAtlas, vUv).r;
        fragColor = vec4(vColor.rgb, vColor.a * a);
        return;
    }
    float d = roundRect(vShape.xy, vShape.zw, vParam.x);
    if (mode > 1.5) {
        float blur = max(vParam.z, 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-blur, blur, d)));
        return;
    }
    float inside = clamp(0.5 - d, 0.0, 1.0);
    vec4 c = vColor;
    if (vParam.z > 0.0) {
        float inner = clamp(0.5 - (d + vParam.z), 0.0, 1.0);
        c = mix(vOutline, vColor, inner);
    }
    fragColor = vec4(c.rgb, c.a * inside);
}
)";

// The field order is the attribute layout set in Init: 20 floats read as groups of 2, 2, 4, 4, 4
// and 4. A field added or moved here needs the same change there and in the vertex shader. sx and
// sy are the offset from the rectangle's centre and hw and hh its half size, which the fragment
// shader needs for its distance field. border holds the outline width, or the blur for a shadow;
// pad carries the style parameter.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float sx, sy, hw, hh;
    float radius, mode, border, pad;
    float or_, og, ob, oa;
};

}  // namespace

struct UiPass::Impl {
    GlShader shader;
    GlyphAtlas atlas;
    GLuint vao = 0, vbo = 0;
    std::vector<UiVertex> verts;
    struct Clip {
        int x = 0, y = 0, w = -1, h = -1;  // window pixels, top-left origin; w < 0: none
        bool operator==(const Clip&) const = default;
    };
    // A run of vertices drawn with one texture and one clip. Only neighbours are merged, since
    // collecting equal textures from across the list would change which item lies on top.
    struct Batch {
        size_t first, count;
        GLuint texture;
        Clip clip;
    };
    std::vector<Batch> batches;
    Clip clip;  // of the item being emitted
    // The next quads' gradient and style parameter (Panel sets them for its face only).
    UiItem::Gradient gradient = UiItem::Gradient::None;
    Rgba color2;
    float param = 0;
    // Bound for panels and shadows, whose shader modes never sample it. Sharing one texture lets
    // panels that follow each other with the same clip fall into a single batch.
    GLuint whiteTex = 0;

    // Appends one rectangle in window pixels. Besides its arguments it reads clip, gradient,
    // color2 and param, so a value left over from an earlier item would show up here.
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Rgba c, float mode,
              float radius, float border, Rgba outline, GLuint tex) {
        float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        float cx = x0 + hw, cy = y0 + hh;
        // Panels grow by a pixel so the anti-aliased edge has room.
        float grow = (mode == 0 || mode == 4) ? 1.0f : mode == 2 ? border : 0.0f;
        // Only the drawn corners grow; hw, hh and the centre keep the true size, so the shape
        // itself does not swell. A shadow grows by its blur because its alpha reaches zero just
        // that far outside the edge. The stretched texture coordinates do no harm, as the modes
        // that grow sample no texture.
        float qx0 = x0 - grow, qy0 = y0 - grow, qx1 = x1 + grow, qy1 = y1 + grow;
        auto vtx = [&](float x, float y, float u, float v) {
            // A gradient is the vertices' own colours, blended by the rasteriser.
            const bool second = gradient == UiItem::Gradient::Vertical     ? y > cy
                                : gradient == UiItem::Gradient::Horizontal ? x > cx
                                                                           : false;
            const Rgba& k = second ? color2 : c;
            verts.push_back({x, y, u, v, k.r, k.g, k.b, k.a, x - cx, y - cy, hw, hh, radius, mode, border, param,
                             outline.r, outline.g, outline.b, outline.a});
        };
        // The new batch records its first vertex before any is added, so this check has to come
        // ahead of the six vtx calls.
        if (batches.empty() || batches.back().texture != tex || !(batches.back().clip == clip))
            batches.push_back({verts.size(), 0, tex, clip});
        vtx(qx0, qy0, u0, v0);
        vtx(qx1, qy0, u1, v0);
        vtx(qx1, qy1, u1, v1);
        vtx(qx0, qy0, u0, v0);
        vtx(qx1, qy1, u1, v1);
        vtx(qx0, qy1, u0, v1);
        batches.back().count += 6;
    }

    // Draws a glyph with its atlas offsets applied to the pen position. Glyphs without a page or
    // without ink, such as a space, add nothing. A glyph crossing clipRight is cut there together
    // with its texture range, so it is cropped rather than squeezed: 20 pixels wide from x = 90
    // with a limit of 100, it keeps the left half of both.
    void GlyphQuad(const Glyph& g, float x, float y, Rgba c, float clipRight) {
        if (g.page < 0 || g.w == 0) return;
        float x0 = x + float(g.offsetX), y0 = y + float(g.offsetY);
        float x1 = x0 + float(g.w), y1 = y0 + float(g.h);
        float u1 = g.u1;
        if (x1 > clipRight) {
            if (x0 >= clipRight) return;
            u1 = g.u0 + (g.u1 - g.u0) * (clipRight - x0) / (x1 - x0);
            x1 = clipRight;
        }
        Quad(x0, y0, x1, y1, g.u0, g.v0, u1, g.v1, c, 1, 0, 0, {}, atlas.PageTexture(g.page));
    }

    // A word is a piece of text that is never broken across lines. Each character keeps its run
    // index because the colour or weight can change in the middle of a word.
    struct Word {
        std::vector<std::pair<uint32_t, size_t>> chars;  // code point, run index
        bool newline = false;
        bool spaceBefore = false;
    };

    // Must add up kerning and advances exactly as the drawing loop in Text does, or wrapping and
    // alignment would not match what is drawn. Kerning starts afresh with each word.
    float MeasureWord(const Word& w, const std::vector<TextRun>& runs, int px) {
        float width = 0;
        uint32_t prev = 0;
        for (auto [cp, ri] : w.chars) {
            FontFace f = runs[ri].bold ? FontFace::Bold : FontFace::Regular;
            if (prev) width += float(atlas.Kerning(f, px, prev, cp));
            width += float(atlas.Get(f, px, cp).advance);
            prev = cp;
        }
        return width;
    }

    // Splits the text into words, lays them out at ever smaller sizes until they fit, then draws
    // the last layout. The size is chosen in window pixels, so glyphs are fetched at the size they
    // are shown.
    void Text(const UiItem& it, float s, float alphaMul) {
        Rgba base = it.color;
        base.a *= alphaMul;
        std::vector<TextRun> runs = ParseRichText(it.text, base, it.bold);
        std::vector<Word> words;
        words.push_back({});
        for (size_t ri = 0; ri < runs.size(); ++ri) {
            size_t pos = 0;
            const std::string& t = runs[ri].text;
            while (pos < t.size()) {
                uint32_t cp = NextCodepoint(t, &pos);
                if (cp == '\n') {
                    // The break is a flag on the word that follows it, so that word may stay
                    // empty: two breaks in a row give a blank line.
                    words.push_back({});
                    words.back().newline = true;
                } else if (cp == ' ' || cp == '\t') {
                    // A run of spaces or tabs collapses into one space, as an empty word is
                    // reused. A word that carries a line break is not reused even when empty, so a
                    // space after a break still starts a new word and indents the line.
                    if (!words.back().chars.empty() || words.back().newline) words.push_back({});
                    words.back().spaceBefore = true;
                } else if (cp != '\r') {
                    words.back().chars.push_back({cp, ri});
                }
            }
        }
        const float boxW = it.w * s, boxH = it.h * s;
        // Best fit: shrink until the wrapped text fits its box, down to half size.
        int px = std::max(6, int(std::lround(it.fontSize * s)));
        // Each retry takes nine tenths of the size, rounded down, and the last lands on this
        // floor. From 25 pixels the sizes are 22, 19, 17, 15, 13 and 12; at the floor the text is
        // drawn even if it still overflows.
        const int minPx = std::max(6, px / 2);
        struct Line {
            std::vector<size_t> words;
            float width = 0;
        };
        std::vector<Line> lines;
        int lineSkip = 0;
        for (;;) {
            lines.assign(1, {});
            float spaceW = float(atlas.Get(FontFace::Regular, px, ' ').advance);
            float widest = 0;
            for (size_t wi = 0; wi < words.size(); ++wi) {
                const Word& w = words[wi];
                float ww = MeasureWord(w, runs, px);
                widest = std::max(widest, ww);
                float add = (lines.back().words.empty() ? 0 : (w.spaceBefore ? spaceW : 0)) + ww;
                if (w.newline) {
                    lines.push_back({});
                    add = ww;
                } else if (it.wrap && !lines.back().words.empty() && lines.back().width + add > boxW) {
                    lines.push_back({});
                    add = ww;
                }
                lines.back().words.push_back(wi);
                lines.back().width += add;
            }
            lineSkip = atlas.LineSkip(FontFace::Regular, px);
            float totalH = float(lineSkip) * float(lines.size());
            bool fits = totalH <= boxH + 1 && widest <= boxW + 1;
            if (!it.wrap) {
                // Without wrapping every word may fit while the line they form does not, so whole
                // lines are checked too.
                for (const auto& l : lines) fits = fits && l.width <= boxW + 1;
            }
            if (fits || px <= minPx) break;
            px = std::max(minPx, int(float(px) * 0.9f));
        }
        float spaceW = float(atlas.Get(FontFace::Regular, px, ' ').advance);
        float totalH = float(lineSkip) * float(lines.size());
        float x0 = it.x * s, y0 = it.y * s;
        // 0 aligns to the top, 1 to the middle and other values to the bottom; alignX below works
        // the same way from the left. Text taller than the box gives a negative offset here, so
        // centred text spills out equally above and below.
        float y = y0 + (it.alignY == 0 ? 0 : it.alignY == 1 ? (boxH - totalH) * 0.5f : boxH - totalH);
        const float clipRight = 1e9f;
        for (const Line& l : lines) {
            float x = x0 + (it.alignX == 0 ? 0 : it.alignX == 1 ? (boxW - l.width) * 0.5f : boxW - l.width);
            bool first = true;
            for (size_t wi : l.words) {
                const Word& w = words[wi];
                if (!first && w.spaceBefore) x += spaceW;
                first = false;
                uint32_t prev = 0;
                for (auto [cp, ri] : w.chars) {
                    FontFace f = runs[ri].bold ? FontFace::Bold : FontFace::Regular;
                    if (prev) x += float(atlas.Kerning(f, px, prev, cp));
                    const Glyph& g = atlas.Get(f, px, cp);
                    // Only the drawn position is snapped to whole pixels, which keeps glyphs
                    // sharp. x itself keeps its fraction, so rounding errors do not build up along
                    // the line.
                    GlyphQuad(g, std::round(x), std::round(y), runs[ri].color, clipRight);
                    x += float(g.advance);
                    prev = cp;
                }
            }
            y += float(lineSkip);
        }
    }

    void Icon(const UiItem& it, float s) {
        float w = it.w * s, h = it.h * s;
        int px = std::max(6, int(std::min(w, h) * 0.86f));
        const Glyph& g = atlas.Get(FontFace::Icons, px, it.glyph);
        if (g.page < 0) return;
        // Fit the glyph's inked box into the rect, centred.
        float k = std::min(w * 0.92f / float(g.w), h * 0.92f / float(g.h));
        // The glyph may shrink to fit but is never enlarged, which would blur it.
        k = std::min(k, 1.0f);
        float gw = float(g.w) * k, gh = float(g.h) * k;
        float x0 = it.x * s + (w - gw) * 0.5f, y0 = it.y * s + (h - gh) * 0.5f;
        float x1 = x0 + gw, y1 = y0 + gh, u1 = g.u1, v0 = g.v0;
        // A partial fill cuts the rectangle and the texture range by the same fraction, so the
        // icon is revealed, not squashed. Horizontal fill keeps the left part, vertical fill the
        // bottom part.
        if (it.fill == FillMethod::Horizontal) {
            float f = std::clamp(it.fillAmount, 0.0f, 1.0f);
            x1 = x0 + gw * f;
            u1 = g.u0 + (g.u1 - g.u0) * f;
        } else if (it.fill == FillMethod::Vertical) {
            float f = std::clamp(it.fillAmount, 0.0f, 1.0f);
            y0 = y1 - gh * f;
            v0 = g.v1 - (g.v1 - g.v0) * f;
        }
        Quad(x0, y0, x1, y1, g.u0, v0, u1, g.v1, it.color, 1, 0, 0, {}, atlas.PageTexture(g.page));
    }

    void Panel(const UiItem& it, float s) {
        float x0 = it.x * s, y0 = it.y * s, x1 = (it.x + it.w) * s, y1 = (it.y + it.h) * s;
        // The fill shortens the panel itself before the radius is worked out, so a partly filled
        // bar keeps rounded ends. A 100 by 20 bar of radius 10 filled to 0.1 is 10 wide, and its
        // radius drops to 5.
        if (it.fill == FillMethod::Horizontal) x1 = x0 + (x1 - x0) * std::clamp(it.fillAmount, 0.0f, 1.0f);
        if (it.fill == FillMethod::Vertical) y0 = y1 - (y1 - y0) * std::clamp(it.fillAmount, 0.0f, 1.0f);
        if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return;
        float r = std::min(it.radius * s, std::min(x1 - x0, y1 - y0) * 0.5f);
        if (it.shadowBlur > 0) {
            // Light from above: the shadow falls a little below the card.
            float blur = it.shadowBlur * s, drop = blur * 0.35f;
            // Emitted before the face so that it lies beneath, and before gradient and param are
            // set so that it stays one plain colour. Its alpha follows the panel's, so both fade
            // together.
            Quad(x0, y0 + drop, x1, y1 + drop, 0, 0, 0, 0, {0.10f, 0.06f, 0.20f, 0.28f * it.color.a}, 2, r, blur, {},
                 whiteTex);
        }
        float mode = 0;
        switch (it.style) {
            case UiStyle::Flat: break;
            // The phase is a strand length for a rope, so it scales with the window; for a burst
            // it is an angle in radians and does not.
            case UiStyle::Rope: mode = 4, param = it.phase * s; break;
            case UiStyle::Burst: mode = 5, param = it.phase; break;
            case UiStyle::Glow: mode = 6; break;
        }
        gradient = it.gradient;
        color2 = it.color2;
        Quad(x0, y0, x1, y1, 0, 0, 0, 0, it.color, mode, r, it.outlineWidth * s, it.outline, whiteTex);
        // Glyphs, images and the next panel's shadow go through Quad as well and would otherwise
        // take on this panel's gradient.
        gradient = UiItem::Gradient::None;
        param = 0;
    }

    void Image(const UiItem& it, float s) {
        if (!it.texture) return;
        float x0 = it.x * s, y0 = it.y * s, x1 = (it.x + it.w) * s, y1 = (it.y + it.h) * s;
        // The first row uploaded to a GL texture sits at v = 0. Pictures stored top row first
        // therefore start at 0, and those stored bottom row first are turned over.
        float vTop = it.textureTopRowFirst ? 0.0f : 1.0f, vBottom = 1.0f - vTop;
        Quad(x0, y0, x1, y1, 0, vTop, 1, vBottom, it.color, 3, 0, 0, {}, it.texture);
    }
};

UiPass::UiPass() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because destroying impl_ needs its full definition.
UiPass::~UiPass() = default;

bool UiPass::Init(const FontPaths& fonts, std::string* error) {
    if (!impl_->shader.Build("ui", kUiVs, kUiFs, error)) return false;
    if (!impl_->atlas.Init(fonts, error)) return false;
    glGenVertexArrays(1, &impl_->vao);
    glBindVertexArray(impl_->vao);
    glGenBuffers(1, &impl_->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    const GLsizei stride = sizeof(UiVertex);
    const int sizes[6] = {2, 2, 4, 4, 4, 4};
    size_t off = 0;
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        // The attribute pointer remembers the buffer bound at this moment, so the vertex buffer
        // must be bound before this loop.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off * sizeof(float)));
        off += size_t(sizes[i]);
    }
    glBindVertexArray(0);
    uint8_t white = 255;
    glGenTextures(1, &impl_->whiteTex);
    glBindTexture(GL_TEXTURE_2D, impl_->whiteTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UiPass::Render(const UiDraw& ui, int width, int height) {
    Impl& d = *impl_;
    d.verts.clear();
    d.batches.clear();
    // The scale comes from the width alone, so items keep their proportions: a canvas 1000 units
    // wide in a 500 pixel window gives 0.5 in both directions.
    const float s = ui.canvasW > 0 ? float(width) / ui.canvasW : 1.0f;
    for (const UiItem& it : ui.items) {
        // A gradient can start fully transparent and still end in a visible colour, so the first
        // colour alone cannot decide whether to skip the item.
        const bool secondShown = it.gradient != UiItem::Gradient::None && it.color2.a > 0.001f;
        if (it.color.a <= 0.001f && it.outline.a <= 0.001f && !secondShown) continue;
        d.clip = {};
        // A negative clip width means no mask, while zero means a mask that leaves nothing to see.
        if (it.clipW >= 0) {
            if (it.clipW <= 0 || it.clipH <= 0) continue;  // masked away entirely
            d.clip = {int(std::floor(it.clipX * s)), int(std::floor(it.clipY * s)), int(std::ceil(it.clipW * s)),
                      int(std::ceil(it.clipH * s))};
        }
        switch (it.kind) {
            case UiKind::Panel: d.Panel(it, s); break;
            case UiKind::Icon: d.Icon(it, s); break;
            case UiKind::Text: d.Text(it, s, 1.0f); break;
            case UiKind::Image: d.Image(it, s); break;
        }
    }
    if (d.verts.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage builds up: 0.5 drawn over 0.5 gives
    // 0.75. With the colour factors it would come to 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    d.shader.Use();
    glUniform2f(d.shader.Uniform("uScreen"), float(width), float(height));
    glUniform1i(d.shader.Uniform("uAtlas"), 0);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.verts.size() * sizeof(UiVertex)), d.verts.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const auto& b : d.batches) {
        if (b.clip.w >= 0) {
            // GL counts scissor rows from the bottom.
            glEnable(GL_SCISSOR_TEST);
            // In a window 600 high, a clip at y = 100 with height 50 starts at GL row 450.
            glScissor(b.clip.x, height - (b.clip.y + b.clip.h), b.clip.w, b.clip.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    }
    // A scissor left on would also crop later clears and draws. Depth testing and face culling
    // stay off after this call, so a pass that needs them has to turn them on itself.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// The GL names held here are plain integers that no destructor frees, so this has to run while the
// context still exists. Zeroing them makes a second call skip their deletion.
void UiPass::Shutdown() {
    Impl& d = *impl_;
    d.atlas.Shutdown();
    if (d.vao) glDeleteVertexArrays(1, &d.vao);
    if (d.vbo) glDeleteBuffers(1, &d.vbo);
    if (d.whiteTex) glDeleteTextures(1, &d.whiteTex);
    d.vao = d.vbo = d.whiteTex = 0;
    d.shader.Release();
}

}  // namespace plexo::app
