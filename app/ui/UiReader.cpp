#include "app/ui/UiReader.h"

#include <algorithm>
#include <cmath>

#include "app/render/SpriteBook.h"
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
    float sx = 1, sy = 1, ox = 0, oy = 0;
    float X(float x) const { return x * sx + ox; }
    float Y(float y) const { return y * sy + oy; }
};

struct Walker {
    int width, height;
    float scale;  // canvas units to pixels
    UiDraw* out;
    const UiPictureLookup* pictures;

    // The rect in canvas units (bottom-left origin) through the scale chain,
    // as a window rect (top-left origin) in pixels.
    // The clip of the masks above the node being visited (clipW < 0: none).
    UiItem clip;

    void Emit(const ui::Rect& r, const Affine& t, UiItem item) {
        Place(r, t, &item);
        item.clipX = clip.clipX, item.clipY = clip.clipY, item.clipW = clip.clipW, item.clipH = clip.clipH;
        out->items.push_back(std::move(item));
    }

    void Place(const ui::Rect& r, const Affine& t, UiItem* item) const {
        float x0 = t.X(r.x), x1 = t.X(r.x + r.width);
        float y0 = t.Y(r.y), y1 = t.Y(r.y + r.height);
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        item->x = x0 * scale;
        item->w = (x1 - x0) * scale;
        item->h = (y1 - y0) * scale;
        item->y = float(height) - y1 * scale;
    }

    // A mask clips its branch to its rect, inside any mask above it.
    void EnterMask(const ui::Rect& r, const Affine& t) {
        UiItem m;
        Place(r, t, &m);
        if (clip.clipW >= 0) {
            const float x0 = std::max(m.x, clip.clipX), y0 = std::max(m.y, clip.clipY);
            const float x1 = std::min(m.x + m.w, clip.clipX + clip.clipW), y1 = std::min(m.y + m.h, clip.clipY + clip.clipH);
            m.x = x0, m.y = y0, m.w = std::max(0.0f, x1 - x0), m.h = std::max(0.0f, y1 - y0);
        }
        clip.clipX = m.x, clip.clipY = m.y, clip.clipW = m.w, clip.clipH = m.h;
    }

    // The rounded shape an image drew, for overlays of the same size inside it.
    struct Shape {
        ui::Rect rect;
        float radius = 0;  // fraction of the shorter side
    };

    static bool SameRect(const ui::Rect& a, const ui::Rect& b) {
        return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2 && std::abs(a.width - b.width) < 2 &&
               std::abs(a.height - b.height) < 2;
    }

    void Visit(const engine::Node* n, Affine t, Shape parent) {
        if (!n->activeInHierarchy()) return;
        ui::Rect r = ui::RectTransform::WorldRectOf(n);
        Shape mine = parent;
        if (auto* rt = n->GetBehaviour<ui::RectTransform>()) {
            engine::Vec3 s = n->localScale;
            if (s.x != 1 || s.y != 1) {
                // Scale about the pivot, in the parent's (already scaled) frame.
                float px = r.x + rt->pivot.x * r.width, py = r.y + rt->pivot.y * r.height;
                Affine local{s.x, s.y, px - px * s.x, py - py * s.y};
                t = {t.sx * local.sx, t.sy * local.sy, t.sx * local.ox + t.ox, t.sy * local.oy + t.oy};
            }
        }
        const float shrink = std::min(std::abs(t.sx), std::abs(t.sy));
        const ui::Button* button = n->GetBehaviour<ui::Button>();
        for (const auto& b : n->behaviours()) {
            if (auto* img = dynamic_cast<const ui::Image*>(b.get())) {
                if (!img->IsShown()) continue;
                SpriteLook look = LookUpSprite(img->sprite);
                // A plain overlay exactly over a rounded image (a button's
                // shade, a greyed cover) takes that image's shape, as the
                // same sprite tinted would.
                if (img->sprite.empty() && parent.radius > 0 && SameRect(r, parent.rect)) {
                    look.shape = SpriteShape::Panel;
                    look.cornerRadius = parent.radius;
                }
                Rgba tint{img->color.r, img->color.g, img->color.b, img->EffectiveAlpha()};
                if (button && !button->IsInteractable()) {
                    // A disabled button greys out, as the engine's default transition does.
                    tint.r *= 0.78f, tint.g *= 0.78f, tint.b *= 0.78f, tint.a *= 0.6f;
                }
                Rgba c{look.base.r * tint.r, look.base.g * tint.g, look.base.b * tint.b, look.base.a * tint.a};
                UiItem it;
                if (img->type == ui::Image::Type::Filled) {
                    it.fill = img->fillMethod == ui::Image::FillMethod::Vertical ? FillMethod::Vertical
                                                                                 : FillMethod::Horizontal;
                    it.fillAmount = img->fillAmount;
                }
                const float shortSide = std::min(r.width, r.height) * shrink * scale;
                it.color = c;
                switch (look.shape) {
                    case SpriteShape::Box: it.kind = UiKind::Panel; break;
                    case SpriteShape::Panel:
                    case SpriteShape::PanelIcon:
                    case SpriteShape::PillIcon:
                        it.kind = UiKind::Panel;
                        it.radius = look.cornerRadius * shortSide;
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
                        it.color = {c.r, c.g, c.b, 0};
                        it.outlineWidth = 28 * shrink * scale;
                        break;
                    case SpriteShape::Icon:
                        it.kind = UiKind::Icon;
                        it.glyph = look.glyph;
                        break;
                }
                Emit(r, t, it);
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
                it.alignX = txt->alignment == ui::Text::Align::Left ? 0 : txt->alignment == ui::Text::Align::Right ? 2 : 1;
                it.alignY = 1;
                Emit(r, t, std::move(it));
            }
        }
        const UiItem outer = clip;
        if (n->GetBehaviour<ui::RectMask>()) EnterMask(r, t);
        for (const engine::Node* c : n->children()) Visit(c, t, mine);
        clip = outer;
    }
};

}  // namespace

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
                if (p && p->GetBehaviourInParent<ui::Canvas>()) continue;
                if (c->isActiveAndEnabled()) canvases.push_back(c);
            }
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const ui::Canvas* c : canvases) {
        Walker w{width, height, c->scaleFactor(), out, pictures, {}};
        w.Visit(c->node(), {}, Walker::Shape{});
    }
}

}  // namespace plexo::app
