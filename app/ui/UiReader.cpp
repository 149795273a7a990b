/*
 * Flattens the UI tree into a list of draw items in window pixels, rebuilt on each call. ReadUi
 * gathers the outermost enabled canvases, sorts them and runs a Walker over each. Visit goes down
 * depth first, handing scale and rounded shape on by value, and turns images, pictures and texts
 * into items, some sprites into several. Rects stay in canvas units with y up until Place converts
 * them, while radii, line widths and font sizes are worked out in pixels beforehand. List order is
 * visit order, so a piece that lies over another must be emitted after it.
 */
#include "app/ui/UiReader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/render/Icons.h"
#include "app/render/SpriteBook.h"
#include "platform/engine/Time.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace plexo::app {
namespace {

// Canvas units to window pixels: x' = x * s + o (per axis), window y down.
struct Affine {
    // The default is the identity. Results of X and Y are still canvas units with y up; Place
    // applies the pixel scale and the flip.
    float sx = 1, sy = 1, ox = 0, oy = 0;
    float X(float x) const { return x * sx + ox; }
    float Y(float y) const { return y * sy + oy; }
};

// The state of one canvas's walk. Only the clip and the output list change on the way; transform
// and parent shape travel as arguments of Visit, so siblings cannot disturb each other.
struct Walker {
    int width, height;
    float scale;  // canvas units to pixels
    UiDraw* out;
    // May be null: raw images are then left out.
    const UiPictureLookup* pictures;

    // The rect in canvas units (bottom-left origin) through the scale chain,
    // as a window rect (top-left origin) in pixels.
    // The clip of the masks above the node being visited (clipW < 0: none).
    UiItem clip;

    // Takes the item by value, fills in its place and overwrites its clip with the current mask's,
    // so callers set only the look.
    void Emit(const ui::Rect& r, const Affine& t, UiItem item) {
        Place(r, t, &item);
        item.clipX = clip.clipX, item.clipY = clip.clipY, item.clipW = clip.clipW, item.clipH = clip.clipH;
        out->items.push_back(std::move(item));
    }

    // Example with an identity transform, scale 2 and a window 1000 high: y 100 and height 50 give
    // edges 100 and 150, so h is 100 and y is 1000 - 300 = 700.
    void Place(const ui::Rect& r, const Affine& t, UiItem* item) const {
        float x0 = t.X(r.x), x1 = t.X(r.x + r.width);
        float y0 = t.Y(r.y), y1 = t.Y(r.y + r.height);
        // A negative scale mirrors the rect and puts its edges in the wrong order; swapping them
        // keeps width and height from going negative.
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        item->x = x0 * scale;
        item->w = (x1 - x0) * scale;
        item->h = (y1 - y0) * scale;
        // The item's y is its top edge, so the flip uses the upper edge y1, not y0.
        item->y = float(height) - y1 * scale;
    }

    // A mask clips its branch to its rect, inside any mask above it.
    void EnterMask(const ui::Rect& r, const Affine& t) {
        UiItem m;
        Place(r, t, &m);
        if (clip.clipW >= 0) {
            // Intersects in pixels: an outer clip over x 100 to 300 and a mask over 250 to 400
            // leave x 250 and width 50. With no overlap the size stops at 0, because a negative
            // width would read as no clip at all.
            const float x0 = std::max(m.x, clip.clipX), y0 = std::max(m.y, clip.clipY);
            const float x1 = std::min(m.x + m.w, clip.clipX + clip.clipW), y1 = std::min(m.y + m.h, clip.clipY + clip.clipH);
            m.x = x0, m.y = y0, m.w = std::max(0.0f, x1 - x0), m.h = std::max(0.0f, y1 - y0);
        }
        clip.clipX = m.x, clip.clipY = m.y, clip.clipW = m.w, clip.clipH = m.h;
    }

    // The rounded shape an image drew, for overlays of the same size inside it.
    struct Shape {
        // Canvas units before any localScale, the same space as the rect SameRect compares it
        // with.
        ui::Rect rect;
        float radius = 0;  // fraction of the shorter side
    };

    // Position and size may each differ by just under 2 canvas units, which absorbs layout
    // rounding.
    static bool SameRect(const ui::Rect& a, const ui::Rect& b) {
        return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2 && std::abs(a.width - b.width) < 2 &&
               std::abs(a.height - b.height) < 2;
    }

    // ---- looks drawn in several pieces (SpriteEffect) ----

    static Rgba Mul(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
    static Rgba Shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
    // Moves each channel the fraction k of the way to white: 0.6 with k 0.25 becomes 0.7. Alpha
    // stays.
    static Rgba Lighten(Rgba c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }
    static Rgba Alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
    // Fractions count from the bottom left, so Sub(r, 0, 0.7f, 1, 0.3f) is the top 30% of r.
    static ui::Rect Sub(const ui::Rect& r, float fx, float fy, float fw, float fh) {
        return {r.x + fx * r.width, r.y + fy * r.height, fw * r.width, fh * r.height};
    }
    // A square of side `side` centred at (cx, cy), canvas units.
    static ui::Rect Square(float cx, float cy, float side) { return {cx - side / 2, cy - side / 2, side, side}; }
    // The radius is in window pixels already, unlike the rects given to Emit; callers multiply
    // canvas lengths by shrink * scale first.
    static UiItem Face(Rgba c, float radiusPx, UiStyle style = UiStyle::Flat) {
        UiItem it;
        it.kind = UiKind::Panel;
        it.color = c;
        it.radius = radiusPx;
        it.style = style;
        return it;
    }
    // The item's own colour becomes the top of the gradient.
    static UiItem Vertical(UiItem it, Rgba bottom) {
        it.gradient = UiItem::Gradient::Vertical;
        it.color2 = bottom;
        return it;
    }

    // Draws the whole pill in three layers: the face, the coin over its left end, then the glyph
    // on the coin. The caller must not emit the face itself as well.
    void EmitPill(const ui::Rect& r, const Affine& t, const SpriteLook& look, UiItem face, Rgba tint, float shrink) {
        const float px = shrink * scale;
        const float h = std::min(r.width, r.height);
        face.outline = {0.78f, 0.72f, 0.95f, face.color.a};
        face.outlineWidth = 4 * px;
        face.shadowBlur = 12 * px;
        Emit(r, t, face);
        // The icon on a round coin of its own colour, a little larger than the
        // pill, at its left end.
        const Rgba ink = look.glyphColor;
        // With h 100 the coin is 112 wide and centred 42 from the left, so it sticks out 14 past
        // the pill's left end and 6 above and below.
        const ui::Rect disc = Square(r.x + h * 0.42f, r.y + r.height / 2, h * 1.12f);
        UiItem coin = Vertical(Face(Alpha(Lighten(ink, 0.25f), tint.a), disc.width * 0.5f * px), Alpha(Shade(ink, 0.85f), tint.a));
        coin.outline = {1, 1, 1, tint.a};
        coin.outlineWidth = 5 * px;
        coin.shadowBlur = 10 * px;
        coin.tag = look.glyph == icons::kHeart ? "pill_heart" : look.glyph == icons::kCoins ? "pill_coin" : "pill";
        Emit(disc, t, coin);
        UiItem g;
        g.kind = UiKind::Icon;
        g.glyph = look.glyph;
        g.color = {1, 1, 1, tint.a};
        // 24% off each side leaves the glyph 52% of the coin's width.
        const float inset = disc.width * 0.24f;
        Emit({disc.x + inset, disc.y + inset, disc.width - 2 * inset, disc.height - 2 * inset}, t, g);
    }

    // Goes over a card that is already in the list. With look.band 200, a card 500 high gets
    // min(160, 200) = 160 and one 300 high gets min(160, 120) = 120, so a short card keeps most of
    // its body.
    void EmitBand(const ui::Rect& r, const Affine& t, const SpriteLook& look, const UiItem& card, Rgba tint, float shrink) {
        // The full band on a full-height card, a narrower one on a shorter card.
        const float band = r.height >= 800 ? look.band : std::min(look.band * 0.8f, r.height * 0.4f);
        // A card look with no band stops here and stays plain.
        if (band <= 0) return;
        const float px = shrink * scale;
        // The accent is not recoloured by the image's tint; only the card's alpha carries over, so
        // the band fades together with the card.
        const Rgba c = Alpha(Mul(look.accent, {1, 1, 1, 1}), card.color.a);
        const ui::Rect top{r.x, r.y + r.height - band, r.width, band};
        // Uses the card's own radius so that the band's upper corners follow the card's.
        Emit(top, t, Vertical(Face(Lighten(c, 0.18f), card.radius), c));
        // Square the band's lower corners: it runs straight across the card.
        const float corner = std::min(card.radius / std::max(px, 1e-3f), band * 0.5f);
        // The strip covers the rounded lower corners in the gradient's bottom colour, so no edge
        // shows. Its height is the card's radius turned back from pixels into canvas units, at
        // most half the band.
        Emit({r.x, top.y, r.width, corner}, t, Face(c, 0));
        // A thin light line where the band meets the body.
        Emit({r.x, top.y - 3, r.width, 3}, t, Face({1, 1, 1, 0.55f * tint.a}, 0));
    }

    // Draws every piece of an effect sprite; base is used for its colour and, for Field, as the
    // item to start from. Its alpha already includes the tint's, so the pieces scale their own
    // alpha by a to fade as one.
    void EmitEffect(const ui::Rect& r, const Affine& t, const SpriteLook& look, UiItem base, Rgba tint, float shrink) {
        const float px = shrink * scale;
        const Rgba c = base.color;
        const float a = c.a;
        // Animation is a pure function of game time, so no state is kept between frames.
        const float now = engine::Time::time();
        switch (look.effect) {
            case SpriteEffect::Backdrop: {
                const Rgba top = Alpha(BackdropTop(tint), a), bottom = Alpha(BackdropBottom(tint), a);
                UiItem sky = Vertical(Face(top, 0), bottom);
                sky.tag = "backdrop";
                Emit(r, t, sky);
                // Soft lights and far hills: depth without a picture.
                struct Light {
                    float fx, fy, size, alpha;
                    Rgba color;
                };
                // Centres are fractions of the rect and sizes fractions of its width, so the
                // lights stay round on any aspect ratio and may reach past the edges.
                const Light lights[] = {
                    {0.12f, 0.82f, 0.95f, 0.22f, {1, 1, 1, 1}},     {0.88f, 0.60f, 0.75f, 0.18f, {1, 1, 1, 1}},
                    {0.28f, 0.40f, 1.05f, 0.15f, {1, 1, 1, 1}},     {0.80f, 0.92f, 0.80f, 0.20f, {0.45f, 0.35f, 0.90f, 1}},
                    {0.95f, 0.25f, 0.70f, 0.16f, {1, 0.92f, 0.75f, 1}}, {0.05f, 0.18f, 0.60f, 0.14f, {1, 1, 1, 1}},
                };
                for (const Light& l : lights)
                    Emit(Square(r.x + l.fx * r.width, r.y + l.fy * r.height, l.size * r.width), t,
                         Face(Alpha(l.color, l.alpha * a), 0, UiStyle::Glow));
                const Rgba hill = Alpha(Lighten(bottom, 0.35f), 0.55f * a);
                // Circles centred just below the rect's bottom edge, so only their upper parts
                // rise into it as hills.
                for (auto [fx, fy, size] : {std::array<float, 3>{0.18f, -0.02f, 0.95f}, {0.82f, -0.05f, 1.15f}}) {
                    const ui::Rect h = Square(r.x + fx * r.width, r.y + fy * r.height, size * r.width);
                    Emit(h, t, Face(hill, h.width * 0.5f * px));
                }
                break;
            }
            // Two stacked pieces: the top 30% is solid, and the lower 70% runs out to alpha 0.
            case SpriteEffect::Fade: {
                // Opaque at the top, clear at the bottom, in the backdrop's own
                // colours, so what lies under it goes into the sky.
                UiItem solid;
                Place(Sub(r, 0, 0.7f, 1, 0.3f), t, &solid);
                UiItem clear;
                // Only the bottom edge of this one is used, to find the sky colour where the fade
                // ends.
                Place(r, t, &clear);
                const Rgba top = BackdropTop(tint), bottom = BackdropBottom(tint);
                // Samples the backdrop's gradient by window height, so it matches a backdrop that
                // fills the window. In a window 1000 high, a solid part from y 0 to 300 takes the
                // colours at k 0 and 0.3.
                auto sky = [&](float y) {
                    const float k = std::clamp(y / float(height), 0.0f, 1.0f);
                    return Rgba{top.r + (bottom.r - top.r) * k, top.g + (bottom.g - top.g) * k,
                                top.b + (bottom.b - top.b) * k, a};
                };
                Emit(Sub(r, 0, 0.7f, 1, 0.3f), t, Vertical(Face(sky(solid.y), 0), sky(solid.y + solid.h)));
                // Starts with the colour the solid part ended on, so no seam shows between the
                // two.
                UiItem fade = Vertical(Face(sky(solid.y + solid.h), 0), Alpha(sky(clear.y + clear.h), 0));
                fade.tag = "map_fade";
                Emit(Sub(r, 0, 0, 1, 0.7f), t, fade);
                for (float fx : {0.08f, 0.34f, 0.62f, 0.92f})
                    Emit(Square(r.x + fx * r.width, r.y + 0.62f * r.height, 0.42f * r.width), t,
                         Face({1, 1, 1, 0.30f * a}, 0, UiStyle::Glow));
                break;
            }
            case SpriteEffect::Rope: {
                // Pieces overlap so the strands run on unbroken.
                ui::Rect piece = r;
                // Lengthens the piece by 20% at each end along its longer side: height 100 becomes
                // 140, starting 20 lower. A square counts as upright.
                if (r.height >= r.width) piece.y -= r.height * 0.2f, piece.height *= 1.4f;
                else piece.x -= r.width * 0.2f, piece.width *= 1.4f;
                // Measured on the original rect; the stretch leaves the shorter side alone.
                UiItem rope = Face(c, std::min(r.width, r.height) * 0.3f * px, UiStyle::Rope);
                // No border or shadow of its own: each would cross the piece
                // before it where they overlap. The tube's shading is its edge.
                rope.phase = 24.5f * px;
                rope.tag = "map_rope";
                Emit(piece, t, rope);
                break;
            }
            case SpriteEffect::Marker: {
                // All parts are squares round the same centre, so the badge stays round in a rect
                // that is not square.
                const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, side = std::min(r.width, r.height);
                if (look.current) {
                    // The level to play now: a glow and a gold ring round its badge.
                    Emit(Square(cx, cy, side * 1.9f), t, Face(Alpha(look.accent, 0.8f * a), 0, UiStyle::Glow));
                    // The fill is fully transparent, so the halo adds only its outline and does
                    // not cover the glow.
                    UiItem halo = Face({0, 0, 0, 0}, side * 0.6f * px);
                    halo.outline = Alpha(look.accent, a);
                    halo.outlineWidth = 7 * px;
                    Emit(Square(cx, cy, side * 1.2f), t, halo);
                }
                UiItem ring = Face({1, 1, 1, a}, side * 0.5f * px);
                ring.shadowBlur = 16 * px;
                ring.tag = look.current ? "marker_current" : "marker";
                Emit(Square(cx, cy, side), t, ring);
                // The face is one colour (its number reads against it), a gloss
                // on its upper half.
                const float inner = side * 0.86f;
                // The face is 86% of the ring's width: on a side of 100 it leaves a white rim of 7
                // all round.
                UiItem disc = Face(c, inner * 0.5f * px);
                disc.outline = Alpha(Shade(c, 0.70f), a);
                disc.outlineWidth = 3 * px;
                Emit(Square(cx, cy, inner), t, disc);
                Emit({cx - inner * 0.30f, cy + inner * 0.08f, inner * 0.60f, inner * 0.30f}, t,
                     Face({1, 1, 1, 0.26f * a}, inner * 0.15f * px));
                break;
            }
            case SpriteEffect::Bar: {
                // A shadow cast upwards on the screen, the bar's face (its lower
                // corners run off the bottom, or under the banner), a rope trim and
                // a row of pin sockets, so an empty bar still looks made.
                Emit({r.x, r.y + r.height, r.width, 36}, t,
                     Vertical(Face({0.10f, 0.05f, 0.25f, 0}, 0), {0.10f, 0.05f, 0.25f, 0.22f * a}));
                // In canvas units here; it needs px where it is used as a corner radius, but not
                // in the rects.
                const float radius = 56;
                UiItem face = Vertical(Face(Mul({0.45f, 0.36f, 0.82f, 1}, c), radius * px), Mul({0.28f, 0.21f, 0.58f, 1}, c));
                face.outline = Alpha(Mul({0.66f, 0.58f, 0.98f, 1}, c), a);
                face.outlineWidth = 4 * px;
                face.tag = "bottom_bar";
                // Starts one radius below the rect, which pushes the rounded lower corners out of
                // the bar, and 4 wider on each side to hide the side outlines.
                Emit({r.x - 4, r.y - radius, r.width + 8, r.height + radius}, t, face);
                UiItem trim = Face(Alpha({0.98f, 0.72f, 0.28f, 1}, a), 11 * px, UiStyle::Rope);
                trim.phase = 24.5f * px;
                trim.outline = Alpha({0.55f, 0.35f, 0.10f, 1}, a);
                trim.outlineWidth = 2 * px;
                Emit({r.x + radius * 0.6f, r.y + r.height - 30, r.width - radius * 1.2f, 22}, t, trim);
                const int sockets = 7;
                for (int i = 0; i < sockets; ++i) {
                    // The half step centres each socket in its seventh of the width: the first
                    // sits at 0.071, the last at 0.929.
                    const float fx = (float(i) + 0.5f) / float(sockets);
                    const ui::Rect hole = Square(r.x + fx * r.width, r.y + r.height * 0.42f, 46);
                    UiItem well = Vertical(Face({0.10f, 0.06f, 0.25f, 0.45f * a}, 23 * px), {0.20f, 0.14f, 0.42f, 0.25f * a});
                    well.outline = {0.75f, 0.68f, 1.0f, 0.35f * a};
                    well.outlineWidth = 2 * px;
                    Emit(hole, t, well);
                }
                break;
            }
            case SpriteEffect::Switch: {
                const float h = std::min(r.width, r.height);
                const Rgba track = Alpha(Mul(look.accent, {tint.r, tint.g, tint.b, 1}), a);
                UiItem face = Vertical(Face(Lighten(track, 0.15f), h * 0.5f * px), Shade(track, 0.9f));
                face.outline = Alpha(Shade(track, 0.72f), a);
                face.outlineWidth = 3 * px;
                face.tag = look.on ? "switch_on" : "switch_off";
                Emit(r, t, face);
                // For a switch 200 by 100 the knob is 78 and the gap 11, so the knob starts at 111
                // when on and at 11 when off.
                const float knob = h * 0.78f, gap = (h - knob) / 2;
                const float kx = look.on ? r.x + r.width - gap - knob : r.x + gap;
                UiItem k = Face({1, 1, 1, a}, knob * 0.5f * px);
                k.shadowBlur = 6 * px;
                Emit({kx, r.y + gap, knob, knob}, t, k);
                UiItem word;
                word.kind = UiKind::Text;
                word.text = look.label;
                word.color = {1, 1, 1, a};
                word.bold = true;
                word.wrap = false;
                word.fontSize = h * 0.46f * px;
                // The label gets the space the knob leaves free. In the 200 by 100 case that is
                // 100 wide, from 11 when on and from 89 when off.
                const float wordW = r.width - knob - gap * 2;
                Emit({look.on ? r.x + gap : kx + knob, r.y, wordW, r.height}, t, std::move(word));
                break;
            }
            case SpriteEffect::Burst: {
                const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, side = std::min(r.width, r.height);
                Emit(Square(cx, cy, side), t, Face({1.0f, 0.84f, 0.30f, 0.85f * a}, 0, UiStyle::Glow));
                UiItem rays = Face({1.0f, 0.78f, 0.25f, 0.45f * a}, 0, UiStyle::Burst);
                rays.phase = now * 0.45f;
                rays.tag = "burst";
                Emit(Square(cx, cy, side), t, rays);
                // Sparkles twinkling round it, and confetti drifting down.
                for (int i = 0; i < 10; ++i) {
                    // 0.6283 is a tenth of a full turn in radians, so ten stars spread evenly
                    // while the ring turns slowly. Odd ones sit closer in and are smaller.
                    const float ang = float(i) * 0.6283f + now * 0.35f;
                    const float rad = side * (i % 2 ? 0.34f : 0.44f);
                    UiItem star;
                    star.kind = UiKind::Icon;
                    star.glyph = icons::kStar;
                    // Runs between 0.10 and 1.0, so a star dims but never goes out; the i term
                    // keeps the stars out of step.
                    const float tw = 0.55f + 0.45f * std::sin(now * 4.0f + float(i) * 1.7f);
                    star.color = i % 3 ? Rgba{1, 1, 1, tw * a} : Rgba{1, 0.85f, 0.3f, tw * a};
                    Emit(Square(cx + std::cos(ang) * rad, cy + std::sin(ang) * rad, side * (i % 2 ? 0.06f : 0.08f)), t,
                         star);
                }
                const Rgba confetti[] = {{0.95f, 0.35f, 0.40f, 1}, {0.35f, 0.75f, 0.95f, 1}, {0.45f, 0.85f, 0.45f, 1},
                                         {0.98f, 0.78f, 0.25f, 1}, {0.70f, 0.50f, 0.95f, 1}};
                for (int i = 0; i < 18; ++i) {
                    // Steps of 0.618 wrapped to 0..1 scatter the bits across the width without
                    // random numbers, so each keeps its column from frame to frame.
                    const float fx = std::fmod(float(i) * 0.618f, 1.0f);
                    // The share of the fall done, wrapping at 1. At time 0, bit 5 gives 1.85,
                    // wrapped to 0.85: it is 15% above the bottom with fadeOut 0.15. Bits are
                    // nearly clear when they wrap, which hides the jump back to the top.
                    const float fall = std::fmod(float(i) * 0.37f + now * (0.22f + 0.03f * float(i % 4)), 1.0f);
                    const float sway = std::sin(now * 2.0f + float(i)) * side * 0.03f;
                    const float fadeOut = 1.0f - fall;
                    const ui::Rect bit{r.x + fx * r.width + sway, r.y + (1.0f - fall) * r.height, side * 0.028f,
                                       side * (0.02f + 0.02f * std::fabs(std::sin(now * 3.0f + float(i))))};
                    Emit(bit, t, Face(Alpha(confetti[i % 5], fadeOut * a), 2 * px));
                }
                break;
            }
            case SpriteEffect::Field: {
                // Keeps the base's fill and corners but replaces its outline, and clears the card
                // flag that an outlined panel has set in Visit.
                UiItem face = base;
                face.outline = Alpha(look.outlineColor, a);
                face.outlineWidth = 5 * px;
                face.card = false;
                Emit(r, t, face);
                break;
            }
            // Visit does not send these two here: it draws them as ordinary items, and Card gets
            // its band afterwards.
            case SpriteEffect::None:
            case SpriteEffect::Card: break;
        }
    }

    // Emits the node's own items, then its children's. The transform and shape are copies, so what
    // a node changes reaches its branch only; an inactive node drops its whole branch.
    void Visit(const engine::Node* n, Affine t, Shape parent) {
        if (!n->activeInHierarchy()) return;
        ui::Rect r = ui::RectTransform::WorldRectOf(n);
        Shape mine = parent;
        if (auto* rt = n->GetBehaviour<ui::RectTransform>()) {
            engine::Vec3 s = n->localScale;
            if (s.x != 1 || s.y != 1) {
                // Scale about the pivot, in the parent's (already scaled) frame.
                float px = r.x + rt->pivot.x * r.width, py = r.y + rt->pivot.y * r.height;
                // Keeps the pivot fixed: with the pivot at x 100 and scale 0.5 the offset is 50,
                // so 100 stays 100 and 120 becomes 110.
                Affine local{s.x, s.y, px - px * s.x, py - py * s.y};
                // Applies local first and then the parents' chain. The offsets on the right read
                // the old t, so the whole value is built before it is assigned.
                t = {t.sx * local.sx, t.sy * local.sy, t.sx * local.ox + t.ox, t.sy * local.oy + t.oy};
            }
        }
        // Radii, outlines and fonts have one size for both axes, so they follow the smaller scale
        // and still fit. The absolute value keeps them positive on a mirrored node.
        const float shrink = std::min(std::abs(t.sx), std::abs(t.sy));
        const ui::Button* button = n->GetBehaviour<ui::Button>();
        // The order of behaviours on the node decides the order of its items.
        for (const auto& b : n->behaviours()) {
            if (auto* img = dynamic_cast<const ui::Image*>(b.get())) {
                if (!img->IsShown()) continue;
                SpriteLook look = LookUpSprite(img->sprite);
                // A plain overlay exactly over a rounded image (a button's
                // shade, a greyed cover) takes that image's shape, as the
                // same sprite tinted would.
                if (img->sprite.empty() && parent.radius > 0 && SameRect(r, parent.rect)) {
                    // Only the shape changes; the colour still comes from the look and tint. As a
                    // Panel, this overlay also hands the radius on to its own children.
                    look.shape = SpriteShape::Panel;
                    look.cornerRadius = parent.radius;
                }
                Rgba tint{img->color.r, img->color.g, img->color.b, img->EffectiveAlpha()};
                if (button && !button->IsInteractable()) {
                    // A disabled button greys out, as the engine's default transition does.
                    tint.r *= 0.78f, tint.g *= 0.78f, tint.b *= 0.78f, tint.a *= 0.6f;
                }
                // The full colour for the sprite's body. Glyphs and labels further down take only
                // the tint's alpha, so a coloured tint leaves them as they are.
                Rgba c{look.base.r * tint.r, look.base.g * tint.g, look.base.b * tint.b, look.base.a * tint.a};
                UiItem it;
                if (img->type == ui::Image::Type::Filled) {
                    it.fill = img->fillMethod == ui::Image::FillMethod::Vertical ? FillMethod::Vertical
                                                                                 : FillMethod::Horizontal;
                    it.fillAmount = img->fillAmount;
                }
                // In pixels, since the look's corner radius is a fraction of the shorter side.
                const float shortSide = std::min(r.width, r.height) * shrink * scale;
                it.color = c;
                switch (look.shape) {
                    case SpriteShape::Box: it.kind = UiKind::Panel; break;
                    case SpriteShape::Panel:
                    case SpriteShape::PanelIcon:
                    case SpriteShape::PillIcon:
                        it.kind = UiKind::Panel;
                        it.radius = look.cornerRadius * shortSide;
                        // Remembered for the children, so that an overlay of the same size can
                        // take this shape. Square looks leave the inherited shape in place.
                        if (look.cornerRadius > 0) mine = {r, look.cornerRadius};
                        if (look.outline) {
                            it.outline = {look.outlineColor.r, look.outlineColor.g, look.outlineColor.b, c.a};
                            it.outlineWidth = 8 * shrink * scale;
                            it.shadowBlur = 40 * shrink * scale;
                            it.card = true;
                        }
                        break;
                    case SpriteShape::Frame:
                        it.kind = UiKind::Panel;
                        it.outline = c;
                        // Clear inside, so only the border covers what lies below.
                        it.color = {c.r, c.g, c.b, 0};
                        it.outlineWidth = 28 * shrink * scale;
                        break;
                    case SpriteShape::Icon:
                        it.kind = UiKind::Icon;
                        it.glyph = look.glyph;
                        break;
                }
                // These effects draw everything themselves, so the plain item and the label are
                // skipped; the loop goes on with the next behaviour and the children are still
                // visited.
                if (look.effect != SpriteEffect::None && look.effect != SpriteEffect::Card) {
                    EmitEffect(r, t, look, it, tint, shrink);
                    continue;
                }
                if (look.shape == SpriteShape::PillIcon) {
                    EmitPill(r, t, look, it, tint, shrink);
                    continue;
                }
                Emit(r, t, it);
                // Must follow the card's own item, or the card would cover its band.
                if (look.effect == SpriteEffect::Card) EmitBand(r, t, look, it, tint, shrink);
                if (look.shape == SpriteShape::PanelIcon || look.shape == SpriteShape::PillIcon) {
                    UiItem g;
                    g.kind = UiKind::Icon;
                    g.glyph = look.glyph;
                    g.color = {look.glyphColor.r, look.glyphColor.g, look.glyphColor.b, look.glyphColor.a * tint.a};
                    ui::Rect gr = r;
                    if (look.shape == SpriteShape::PillIcon) {
                        // A square at the pill's left end.
                        gr.width = std::min(r.width, r.height);
                    } else {
                        // 18% off each side: a 100 by 100 button gets a 64 by 64 icon.
                        float inset = std::min(r.width, r.height) * 0.18f;
                        gr = {r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset};
                    }
                    Emit(gr, t, g);
                }
                if (!look.label.empty()) {
                    // A picture of words: the words, in white on the sprite.
                    UiItem w;
                    w.kind = UiKind::Text;
                    w.text = look.label;
                    w.color = {1, 1, 1, tint.a};
                    // Limited by height and by width: a sprite 300 by 80 gives min(40, 36) = 36
                    // canvas units before scaling.
                    w.fontSize = std::min(r.height * 0.5f, r.width * 0.12f) * shrink * scale;
                    w.bold = true;
                    w.wrap = false;
                    Emit(r, t, std::move(w));
                }
            } else if (auto* raw = dynamic_cast<const ui::RawImage*>(b.get())) {
                if (!pictures || raw->texture.empty() || !raw->IsShown()) continue;
                const UiPicture pic = (*pictures)(raw->texture);
                UiItem it;
                it.color = {raw->color.r, raw->color.g, raw->color.b, raw->EffectiveAlpha()};
                // Three outcomes: a texture is drawn with the raw image's tint, a failed picture
                // becomes a pale panel that keeps its alpha, and with neither nothing is emitted
                // this time.
                if (pic.texture) {
                    it.kind = UiKind::Image;
                    it.texture = pic.texture;
                    it.textureTopRowFirst = pic.topRowFirst;
                } else if (pic.failed) {
                    it.kind = UiKind::Panel;
                    it.color = {0.82f, 0.80f, 0.88f, it.color.a};
                    it.radius = std::min(r.width, r.height) * 0.08f * shrink * scale;
                } else {
                    continue;
                }
                Emit(r, t, it);
            } else if (auto* txt = dynamic_cast<const ui::Text*>(b.get())) {
                if (!txt->IsShown() || txt->text.empty()) continue;
                UiItem it;
                it.kind = UiKind::Text;
                it.text = txt->text;
                it.color = {txt->color.r, txt->color.g, txt->color.b, txt->EffectiveAlpha()};
                it.fontSize = txt->fontSize * shrink * scale;
                it.bold = txt->bold;
                // Item values are 0 for left, 1 for centre and 2 for right; whatever is neither
                // left nor right is centred.
                it.alignX = txt->alignment == ui::Text::Align::Left ? 0 : txt->alignment == ui::Text::Align::Right ? 2 : 1;
                it.alignY = 1;
                Emit(r, t, std::move(it));
            }
        }
        // The mask is entered after the node's own items, so it clips the children but not the
        // node itself. The saved clip is put back below; without that, the mask would also cut the
        // siblings visited next.
        const UiItem outer = clip;
        if (n->GetBehaviour<ui::RectMask>()) EnterMask(r, t);
        for (const engine::Node* c : n->children()) Visit(c, t, mine);
        clip = outer;
    }
};

}  // namespace

// Reads the scenes as they stand at the call, so it belongs after the frame's game step. It
// replaces all earlier contents of out.
void ReadUi(int width, int height, UiDraw* out, const UiPictureLookup* pictures) {
    out->items.clear();
    // Items are in window pixels: the renderer's canvas is the window itself.
    out->canvasW = float(width);
    out->canvasH = float(height);
    std::vector<const ui::Canvas*> canvases;
    for (engine::Scene* s : engine::SceneManager::LoadedScenes()) {
        for (engine::Node* root : s->GetRootNodes()) {
            for (ui::Canvas* c : root->GetBehavioursInChildren<ui::Canvas>()) {
                // A canvas inside another canvas draws as part of it.
                const engine::Node* p = c->node()->parent();
                // The search starts at the parent, not at the canvas's own node. Visit already
                // walks through inner canvases, so listing them here too would emit their items
                // twice. An inner canvas also stays out when the outer one is disabled.
                if (p && p->GetBehaviourInParent<ui::Canvas>()) continue;
                if (c->isActiveAndEnabled()) canvases.push_back(c);
            }
        }
    }
    // The sort is stable, so canvases with the same sortingOrder keep their scene and tree order
    // and do not swap between frames.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const ui::Canvas* c : canvases) {
        // A new Walker for each canvas gives it its own scale factor and a clip that no earlier
        // canvas has touched.
        Walker w{width, height, c->scaleFactor(), out, pictures, {}};
        // The root starts with the identity transform and a radius of 0, which means there is no
        // rounded shape to inherit.
        w.Visit(c->node(), {}, Walker::Shape{});
    }
}

}  // namespace plexo::app
