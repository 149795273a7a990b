/*
 * Lays out the ad SDK's scene as a list of draw items, back to front, and records beside it the
 * rectangles that can be tapped. Build makes both anew from the scene; Consume later looks touches
 * up in the rectangles of the last Build and passes a completed tap to the functions in sdk_. What
 * Consume needs to know about the ad is copied into members, because the scene is not kept. The
 * close question and the owner of a running press outlive a Build, so a gesture can span several
 * frames. Positions are window pixels from the top left, with y growing downwards.
 */
#include "app/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/render/Icons.h"

namespace plexo::app {
namespace {

constexpr Rgba kBlack{0, 0, 0, 1};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kScrim{0, 0, 0, 0.55f};     // behind controls drawn over the picture
constexpr Rgba kBadge{0.98f, 0.76f, 0.18f, 1};
constexpr Rgba kBadgeInk{0.13f, 0.11f, 0.08f, 1};
constexpr Rgba kBlue{0.16f, 0.47f, 0.95f, 1};
constexpr Rgba kGreen{0.30f, 0.74f, 0.40f, 1};
constexpr Rgba kViolet{0.47f, 0.36f, 0.90f, 1};
constexpr Rgba kCardInk{0.20f, 0.17f, 0.35f, 1};
constexpr Rgba kCardText{0.33f, 0.31f, 0.42f, 1};
constexpr Rgba kCardBorder{0.84f, 0.80f, 0.96f, 1};
// For "Close anyway", the answer that gives up the reward; the consent form gives both its answers
// one colour instead.
constexpr Rgba kGreyButton{0.55f, 0.55f, 0.62f, 1};

// A radius of half the height makes a pill, and on a square panel a circle; the buttons and rings
// below are made that way.
UiItem Panel(float x, float y, float w, float h, Rgba c, float radius = 0) {
    UiItem it;
    it.kind = UiKind::Panel;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.color = c;
    it.radius = radius;
    return it;
}

// A white dialog card with the game's lavender border and a soft shadow.
UiItem DialogCard(float x, float y, float w, float h, float radius, float u, float shadowBlur) {
    UiItem card = Panel(x, y, w, h, kWhite, radius);
    card.card = true;
    card.outline = kCardBorder;
    card.outlineWidth = 5 * u;
    card.shadowBlur = shadowBlur;
    return card;
}

UiItem Label(float x, float y, float w, float h, const std::string& text, float size, Rgba c, bool bold = false,
             int alignX = 1) {
    UiItem it;
    it.kind = UiKind::Text;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.text = text;
    it.fontSize = size;
    it.color = c;
    it.bold = bold;
    it.alignX = alignX;
    it.wrap = false;  // one line, shrunk to fit; messages wrap (Message below)
    return it;
}

UiItem Message(float x, float y, float w, float h, const std::string& text, float size, Rgba c) {
    UiItem it = Label(x, y, w, h, text, size, c);
    it.wrap = true;
    return it;
}

UiItem Icon(float x, float y, float w, float h, uint32_t glyph, Rgba c) {
    UiItem it;
    it.kind = UiKind::Icon;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.glyph = glyph;
    it.color = c;
    return it;
}

// Whole seconds left, as a countdown shows them (2.1 s left reads "3").
int SecondsLeft(double s) { return std::max(0, int(std::ceil(s - 1e-6))); }

// The picture fitted inside the box, its shape kept, centred.
void Fit(float boxW, float boxH, int mediaW, int mediaH, float* x, float* y, float* w, float* h) {
    // With no size known yet there is no shape to keep, so the whole box is used; this also avoids
    // dividing by zero.
    if (mediaW <= 0 || mediaH <= 0) {
        *x = 0, *y = 0, *w = boxW, *h = boxH;
        return;
    }
    // The smaller ratio wins, so neither side overflows. A 1920x1080 video in a 1080x1920 box
    // gives min(0.5625, 1.78) = 0.5625, hence 1080 x 607.5 with 656.25 above and below.
    float k = std::min(boxW / float(mediaW), boxH / float(mediaH));
    *w = float(mediaW) * k;
    *h = float(mediaH) * k;
    *x = (boxW - *w) * 0.5f;
    *y = (boxH - *h) * 0.5f;
}

// Tells one ad from the next, so that a close question asked about the old ad is not carried over
// to the new one.
std::string Key(const sdk::AdOnScreen& ad) { return ad.adUnitId + "|" + ad.mediaPath + "|" + sdk::ToString(ad.format); }

}  // namespace

// These names appear in the control list of DescribeJson.
const char* ToString(AdControl c) {
    switch (c) {
        case AdControl::None: return "none";
        case AdControl::Close: return "close";
        case AdControl::Skip: return "skip";
        case AdControl::LearnMore: return "learn-more";
        case AdControl::KeepWatching: return "keep-watching";
        case AdControl::CloseAnyway: return "close-anyway";
        case AdControl::Consent: return "consent";
        case AdControl::Refuse: return "refuse";
        case AdControl::Banner: return "banner";
    }
    // Reached only by a value outside the enum.
    return "none";
}

// Binds the controls to the live SDK. The overlay reaches the SDK's actions only through these
// functions, so other ones can be put in their place, and Activate skips any that is empty.
AdControls AdControls::Sdk() {
    AdControls c;
    c.close = [] { return sdk::AdPresentation::Close(); };
    c.skip = [] { return sdk::AdPresentation::Skip(); };
    c.click = [] { return sdk::AdPresentation::Click(); };
    c.clickBanner = [](int id) { return sdk::AdPresentation::ClickBanner(id); };
    c.answerConsent = [](bool yes) { return sdk::AdPresentation::AnswerConsent(yes); };
    return c;
}

AdOverlay::AdOverlay(AdControls controls) : sdk_(std::move(controls)) {}

// The order of the parts is the drawing order: banners, then the ad, then the consent form. Items
// are appended to `out`, so the caller empties it first.
void AdOverlay::Build(const AdScene& scene, int width, int height, const AdPictureLookup& pictures, UiDraw* out) {
    const float W = float(std::max(1, width)), H = float(std::max(1, height));
    out->canvasW = W;
    out->canvasH = H;
    // Rectangles live for one Build. That is why a running press is remembered by control and
    // banner id, not by a pointer into this list.
    controls_.clear();
    bannerNotes_.clear();
    mediaDrawn_ = false;
    adFormat_.clear();

    // Banners sit over the game, under a full-screen ad. Their rectangles are
    // the SDK's pixels with the origin at the bottom left.
    for (const sdk::BannerOnScreen& b : scene.banners) {
        if (scene.ad) break;  // a full-screen ad covers them (it is drawn over the whole screen)
        const float x = float(b.x), w = float(b.width), h = float(b.height);
        // The medium rectangle stands above the bottom bar rather than over it.
        float bottom = float(b.y);
        // bottomBarTop is measured from the bottom edge, like b.y. With H = 1920, h = 500, b.y = 0
        // and a bar top of 300, bottom becomes 300 and y below is 1920 - 300 - 500 = 1120. The cap
        // at H - h keeps a high bar from pushing the banner off the top.
        if (b.kind == sdk::AdSize::Kind::MediumRectangle && b.position == sdk::AdPosition::Bottom)
            bottom = std::max(bottom, std::min(scene.bottomBarTop, H - h));
        const float y = H - bottom - h;
        BannerNote note{b.id, x, y, w, h, false};
        AdPicture pic = pictures ? pictures(b.imagePath) : AdPicture{};
        // The slot is the banner's size; a creative of another shape sits in
        // its middle, its own shape kept (an adaptive slot is often taller
        // than a 320x50 creative). The slot's colour shows meanwhile.
        out->items.push_back(Panel(x, y, w, h, {0.12f, 0.12f, 0.15f, 1}));
        if (pic.texture) {
            float fx, fy, fw, fh;
            // A 320x50 creative in a 640x150 slot is scaled by min(2, 3) = 2 to 640x100 and sits
            // 25 pixels down.
            Fit(w, h, pic.width, pic.height, &fx, &fy, &fw, &fh);
            UiItem img;
            img.kind = UiKind::Image;
            img.x = x + fx, img.y = y + fy, img.w = fw, img.h = fh;
            img.texture = pic.texture;
            img.textureTopRowFirst = pic.topRowFirst;
            out->items.push_back(img);
            note.drawn = true;
            note.picture[0] = img.x, note.picture[1] = img.y, note.picture[2] = img.w, note.picture[3] = img.h;
        }
        // The "Ad" mark in the corner, as every banner carries one.
        const float bh = std::clamp(h * 0.26f, 16.0f, 44.0f);
        // Drawn after the picture so that it lies on top. The clamp keeps it legible on thin
        // banners and modest on tall ones: a height of 50 gives 13, raised to 16, and a height of
        // 250 gives 65, cut to 44.
        out->items.push_back(Panel(x, y, bh * 1.6f, bh, kBadge, bh * 0.2f));
        out->items.push_back(Label(x, y, bh * 1.6f, bh, "Ad", bh * 0.72f, kBadgeInk, true));
        // The whole slot takes the tap, including the strips beside a creative of another shape.
        // The id tells Activate which banner was meant.
        if (b.clickable) controls_.push_back({AdControl::Banner, x, y, w, h, b.id});
        bannerNotes_.push_back(note);
    }

    adUp_ = scene.ad != nullptr;
    if (scene.ad) {
        const std::string key = Key(*scene.ad);
        // The question belongs to one ad; a different ad starts without it.
        if (key != adKey_) confirm_ = false;
        adKey_ = key;
        BuildAd(*scene.ad, width, height, pictures, out);
    } else {
        adKey_.clear();
        confirm_ = false;
        // Without an ad nothing may be left over from the last one, or a later event could be
        // judged by its state.
        canForfeit_ = completed_ = rewarded_ = canClose_ = false;
    }
    consentUp_ = scene.consent != nullptr;
    // Comes after the ad so that the form is drawn over it and can drop the controls the ad has
    // just added.
    if (scene.consent) BuildConsent(*scene.consent, width, height, out);
    // From here until the next Build this decides whether Consume keeps touches and typing that
    // hit no control from the game.
    modal_ = adUp_ || consentUp_;
    if (modal_) {
        // Nothing under a full-screen ad or the dialog can be tapped.
        controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                       [](const AdControlRect& c) { return c.control == AdControl::Banner; }),
                        controls_.end());
    }
}

// Appends the backdrop, the picture, the top row, the bottom row and, if it is being asked, the
// close question, each over the one before.
void AdOverlay::BuildAd(const sdk::AdOnScreen& ad, int width, int height, const AdPictureLookup& pictures,
                        UiDraw* out) {
    const float W = float(width), H = float(height);
    // One unit: a pixel of the 1080 x 1920 reference screen.
    const float u = std::min(W / 1080.0f, H / 1920.0f);
    adFormat_ = sdk::ToString(ad.format);
    rewarded_ = ad.rewarded;
    completed_ = ad.completed;
    // Kept for Activate and Consume: while this holds, closing raises the question instead of
    // going to the SDK.
    canForfeit_ = ad.CloseForfeitsReward();
    canClose_ = ad.CanClose();
    // A rewarded ad that reached its end while the player was asked needs no question.
    if (!canForfeit_) confirm_ = false;

    // Hides the game, also in the bars beside a picture that does not have the window's shape.
    out->items.push_back(Panel(0, 0, W, H, kBlack));
    AdPicture pic = pictures ? pictures(ad.mediaPath) : AdPicture{};
    float mx, my, mw, mh;
    // The decoder's size is preferred; until it is known the size the SDK gives stands in. If both
    // are missing, Fit takes the whole window.
    Fit(W, H, pic.width > 0 ? pic.width : ad.mediaWidth, pic.height > 0 ? pic.height : ad.mediaHeight, &mx, &my, &mw,
        &mh);
    // Noted even when only the spinner is drawn; mediaDrawn_ tells the two cases apart in
    // DescribeJson.
    mediaRect_[0] = mx, mediaRect_[1] = my, mediaRect_[2] = mw, mediaRect_[3] = mh;
    if (pic.texture) {
        UiItem img;
        img.kind = UiKind::Image;
        img.x = mx, img.y = my, img.w = mw, img.h = mh;
        img.texture = pic.texture;
        img.textureTopRowFirst = pic.topRowFirst;
        out->items.push_back(img);
        mediaDrawn_ = true;
    } else {
        out->items.push_back(Icon(W * 0.5f - 60 * u, H * 0.5f - 60 * u, 120 * u, 120 * u, icons::kSpinner,
                                  {1, 1, 1, 0.6f}));
    }

    // Top row: the "Ad" badge and the label at the left; the countdown and
    // the close control at the right.
    const float margin = 36 * u, top = 44 * u, rowH = 96 * u;
    // The badge is centred on the row of rings: 44 + (96 - 64) / 2 = 60 units from the top.
    const float badgeW = 104 * u, badgeH = 64 * u, badgeY = top + (rowH - badgeH) * 0.5f;
    out->items.push_back(Panel(margin, badgeY, badgeW, badgeH, kBadge, 14 * u));
    out->items.push_back(Label(margin, badgeY, badgeW, badgeH, "Ad", 44 * u, kBadgeInk, true));
    if (!ad.label.empty()) {
        // An estimate from the text's length in bytes, so letters of several bytes widen the pill.
        // "Sponsored" gives 27 * 9 + 56 = 299 units; from 19 bytes on the cap of 560 holds and the
        // one-line label shrinks to fit.
        const float labelW = std::min(560 * u, (27.0f * float(ad.label.size()) + 56) * u);
        out->items.push_back(Panel(margin + badgeW + 16 * u, badgeY, labelW, badgeH, kScrim, badgeH * 0.5f));
        out->items.push_back(
            Label(margin + badgeW + 16 * u, badgeY, labelW, badgeH, ad.label, 40 * u, kWhite, true));
    }
    float right = W - margin;
    // A rewarded ad shows the control from the start, because an early close leads to the question
    // rather than straight out.
    const bool closeShown = ad.CanClose() || ad.rewarded;
    if (closeShown) {
        const float x = right - rowH;
        UiItem ring = Panel(x, top, rowH, rowH, kScrim, rowH * 0.5f);
        ring.outline = kWhite;
        ring.outlineWidth = 4 * u;
        out->items.push_back(ring);
        out->items.push_back(Icon(x + rowH * 0.25f, top + rowH * 0.25f, rowH * 0.5f, rowH * 0.5f, icons::kClose, kWhite));
        // A finger needs more than the drawn ring.
        const float pad = 16 * u;
        controls_.push_back({AdControl::Close, x - pad, top - pad, rowH + 2 * pad, rowH + 2 * pad});
        right = x - 20 * u;
    }
    const bool video = ad.kind == sdk::AdOnScreen::Kind::Video;
    // A video counts down beside the close control; a still counts down only while it has none.
    // `right` has moved past a drawn close ring: at a width of 1080 the close ring starts at 948
    // and this one at 928 - 96 = 832. Without a close ring it takes the corner itself.
    if ((video && ad.Remaining() > 0) || (!closeShown && ad.Remaining() > 0)) {
        const float x = right - rowH;
        UiItem ring = Panel(x, top, rowH, rowH, kScrim, rowH * 0.5f);
        ring.outline = {1, 1, 1, 0.85f};
        ring.outlineWidth = 4 * u;
        out->items.push_back(ring);
        out->items.push_back(Label(x, top, rowH, rowH, std::to_string(SecondsLeft(ad.Remaining())), 44 * u, kWhite, true));
    }

    // Bottom row: learn more at the left; skip (or when it comes), or the
    // reward's progress, at the right.
    const float pillH = 104 * u, bottom = H - 64 * u - pillH;
    if (!ad.clickThrough.empty()) {
        const float w = 400 * u;
        out->items.push_back(Panel(margin, bottom, w, pillH, kBlue, pillH * 0.5f));
        // The text box ends 312 units into the pill, just before the icon, which starts at 316.
        out->items.push_back(Label(margin + 32 * u, bottom, w - 120 * u, pillH, "Learn more", 38 * u, kWhite, true, 0));
        out->items.push_back(
            Icon(margin + w - 84 * u, bottom + pillH * 0.25f, pillH * 0.5f, pillH * 0.5f, icons::kExternalLink, kWhite));
        controls_.push_back({AdControl::LearnMore, margin, bottom, w, pillH});
    }
    // The bottom right corner holds one thing at a time. The reward comes first, so a rewarded ad
    // does not show Skip here even if CanSkip() is true.
    if (ad.rewarded) {
        const float w = 440 * u, x = W - margin - w;
        const bool earned = ad.rewardEarned || ad.completed;
        out->items.push_back(Panel(x, bottom, w, pillH, earned ? kGreen : kScrim, pillH * 0.5f));
        const std::string text = earned ? "Reward earned" : "Reward in " + std::to_string(SecondsLeft(ad.Remaining())) + " s";
        // Once earned, the box gives up 72 more units so that the text stays clear of the tick.
        out->items.push_back(Label(x + 28 * u, bottom, w - (earned ? 128 : 56) * u, pillH, text, 38 * u, kWhite, true));
        if (earned)
            out->items.push_back(
                Icon(x + w - 88 * u, bottom + pillH * 0.25f, pillH * 0.5f, pillH * 0.5f, icons::kCheck, kWhite));
    } else if (ad.CanSkip() && video) {
        const float w = 280 * u, x = W - margin - w;
        UiItem pill = Panel(x, bottom, w, pillH, kScrim, pillH * 0.5f);
        pill.outline = kWhite;
        pill.outlineWidth = 3 * u;
        out->items.push_back(pill);
        out->items.push_back(Label(x + 24 * u, bottom, w - 110 * u, pillH, "Skip", 40 * u, kWhite, true));
        out->items.push_back(
            Icon(x + w - 88 * u, bottom + pillH * 0.25f, pillH * 0.5f, pillH * 0.5f, icons::kStepForward, kWhite));
        controls_.push_back({AdControl::Skip, x, bottom, w, pillH});
    } else if (ad.skipOffset && !ad.completed && video) {
        const float w = 320 * u, x = W - margin - w;
        out->items.push_back(Panel(x, bottom, w, pillH, {0, 0, 0, 0.7f}, pillH * 0.5f));
        // An offset of 5 with 2.5 s elapsed shows 3. The floor of 1 below avoids "Skip in 0" in a
        // frame where the offset has passed but CanSkip() is not yet true. No control is added, so
        // a tap on this pill does nothing.
        const int left = SecondsLeft(*ad.skipOffset - ad.elapsed);
        out->items.push_back(
            Label(x, bottom, w, pillH, "Skip in " + std::to_string(std::max(1, left)), 40 * u, kWhite, true));
    }

    if (confirm_) {
        // "Are you sure": closing now loses the reward.
        out->items.push_back(Panel(0, 0, W, H, {0, 0, 0, 0.6f}));
        // At a width of 1080 the limit is 880, since 1080 - 72 = 1008 is larger; in a window that
        // is narrow for its height the margins decide.
        const float cw = std::min(W - 2 * margin, 880 * u), ch = 600 * u;
        const float cx = (W - cw) * 0.5f, cy = (H - ch) * 0.5f;
        out->items.push_back(DialogCard(cx, cy, cw, ch, 44 * u, u, 30 * u));
        out->items.push_back(Icon(cx + cw * 0.5f - 50 * u, cy + 44 * u, 100 * u, 100 * u, icons::kGift, kBadge));
        out->items.push_back(Label(cx + 40 * u, cy + 160 * u, cw - 80 * u, 80 * u, "Close the ad?", 58 * u, kCardInk, true));
        out->items.push_back(Message(cx + 60 * u, cy + 250 * u, cw - 120 * u, 120 * u,
                                     "If you close it now, you will not get your reward.", 38 * u, kCardText));
        // Both buttons are equally wide with 40 units at each side and between them: (880 - 120) /
        // 2 = 380, so the left one ends at 420 and the right one starts at 460.
        const float bw = (cw - 120 * u) * 0.5f, bh = 124 * u, by = cy + ch - bh - 48 * u;
        out->items.push_back(Panel(cx + 40 * u, by, bw, bh, kGreen, bh * 0.5f));
        out->items.push_back(Label(cx + 40 * u, by, bw, bh, "Keep watching", 40 * u, kWhite, true));
        controls_.push_back({AdControl::KeepWatching, cx + 40 * u, by, bw, bh});
        out->items.push_back(Panel(cx + cw - 40 * u - bw, by, bw, bh, kGreyButton, bh * 0.5f));
        out->items.push_back(Label(cx + cw - 40 * u - bw, by, bw, bh, "Close anyway", 40 * u, kWhite, true));
        controls_.push_back({AdControl::CloseAnyway, cx + cw - 40 * u - bw, by, bw, bh});
        // Only the dialog answers while it is up.
        controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                       [](const AdControlRect& c) {
                                           // Runs after both answers were added, and removes the
                                           // ad's own controls found earlier, which are still
                                           // visible behind the dim panel.
                                           return c.control != AdControl::KeepWatching &&
                                                  c.control != AdControl::CloseAnyway;
                                       }),
                        controls_.end());
    }
}

// Only the answers leave this form: it has no close control, and Consume swallows Back while it is
// up.
void AdOverlay::BuildConsent(const sdk::ConsentFormOnScreen& form, int width, int height, UiDraw* out) {
    const float W = float(width), H = float(height);
    const float u = std::min(W / 1080.0f, H / 1920.0f);
    // The form stands over everything, an ad included; only its answers count.
    controls_.clear();
    out->items.push_back(Panel(0, 0, W, H, {0.05f, 0.03f, 0.12f, 0.62f}));
    const float cw = std::min(W - 60 * u, 920 * u), ch = 1000 * u;
    const float cx = (W - cw) * 0.5f, cy = (H - ch) * 0.5f;
    out->items.push_back(DialogCard(cx, cy, cw, ch, 48 * u, u, 36 * u));
    out->items.push_back(Icon(cx + cw * 0.5f - 60 * u, cy + 56 * u, 120 * u, 120 * u, icons::kShield, kViolet));
    out->items.push_back(Label(cx + 40 * u, cy + 200 * u, cw - 80 * u, 90 * u, form.title, 62 * u, kCardInk, true));
    out->items.push_back(Message(cx + 70 * u, cy + 310 * u, cw - 140 * u, 340 * u, form.message, 40 * u, kCardText));
    // Both answers equally easy to give: the same size and weight.
    const float bw = cw - 160 * u, bh = 128 * u, bx = cx + 80 * u;
    // Placed from the card's bottom edge upwards. With a height of 1000 and buttons of 128 units
    // they start at 648 and 808, which leaves 32 between them and 64 below.
    const float by1 = cy + ch - 2 * bh - 96 * u, by2 = cy + ch - bh - 64 * u;
    out->items.push_back(Panel(bx, by1, bw, bh, kViolet, bh * 0.5f));
    out->items.push_back(Label(bx, by1, bw, bh, form.acceptLabel, 44 * u, kWhite, true));
    controls_.push_back({AdControl::Consent, bx, by1, bw, bh});
    out->items.push_back(Panel(bx, by2, bw, bh, kViolet, bh * 0.5f));
    out->items.push_back(Label(bx, by2, bw, bh, form.refuseLabel, 44 * u, kWhite, true));
    controls_.push_back({AdControl::Refuse, bx, by2, bw, bh});
}

// Searches from the newest rectangle back, because later ones were drawn on top. The pointer goes
// into controls_ and must not be kept past the next Build.
const AdControlRect* AdOverlay::Hit(float x, float y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (it->Contains(x, y)) return &*it;
    return nullptr;
}

// Returns a copy, which stays valid after a later Build. For banners an id of 0 matches the first
// one in the list; for other controls the id is ignored.
std::optional<AdControlRect> AdOverlay::Find(AdControl control, int bannerId) const {
    for (const AdControlRect& c : controls_)
        if (c.control == control && (control != AdControl::Banner || bannerId == 0 || c.bannerId == bannerId)) return c;
    return std::nullopt;
}

// Does not check that the control is on screen; Consume does that before calling. The effect on
// the picture shows with the next Build.
void AdOverlay::Activate(AdControl control, int bannerId) {
    switch (control) {
        case AdControl::Close:
            // Closing a rewarded ad before its end asks first.
            if (canForfeit_) confirm_ = true;
            else if (sdk_.close) sdk_.close();
            break;
        case AdControl::Skip:
            if (sdk_.skip) sdk_.skip();
            break;
        case AdControl::LearnMore:
            if (sdk_.click) sdk_.click();
            break;
        case AdControl::KeepWatching: confirm_ = false; break;
        // The question has been answered, so this goes to the SDK without looking at canForfeit_
        // again.
        case AdControl::CloseAnyway:
            confirm_ = false;
            if (sdk_.close) sdk_.close();
            break;
        case AdControl::Consent:
            if (sdk_.answerConsent) sdk_.answerConsent(true);
            break;
        case AdControl::Refuse:
            if (sdk_.answerConsent) sdk_.answerConsent(false);
            break;
        case AdControl::Banner:
            if (sdk_.clickBanner) sdk_.clickBanner(bannerId);
            break;
        case AdControl::None: break;
    }
}

// True keeps the event from the game. A press is given an owner when it goes down, captured_ for
// the overlay or gamePress_ for the game, and its moves and lift follow that owner even if an ad
// appears or goes in between.
bool AdOverlay::Consume(const AppEvent& e) {
    switch (e.type) {
        case AppEventType::PointerDown: {
            const AdControlRect* hit = Hit(e.x, e.y);
            if (!modal_ && !hit) {
                gamePress_ = true;
                return false;
            }
            captured_ = true;
            // In a modal state a press that hits nothing is captured as None. No rectangle carries
            // None, so its lift activates nothing.
            pressed_ = hit ? hit->control : AdControl::None;
            pressedBanner_ = hit ? hit->bannerId : 0;
            return true;
        }
        // A move without a press is kept from the game only while something modal is up.
        case AppEventType::PointerMove: return captured_ || (modal_ && !gamePress_);
        case AppEventType::PointerUp: {
            if (!captured_) {
                // A press the game saw begin ends in the game, even if an ad came up meanwhile.
                if (gamePress_) {
                    gamePress_ = false;
                    return false;
                }
                // A lift whose press was not seen here: it belongs to the overlay only while that
                // covers the game.
                return modal_;
            }
            captured_ = false;
            // Looked up afresh, since Builds during the press may have moved or removed the
            // control. If the finger slid off, or the control is gone, nothing happens.
            const AdControlRect* hit = Hit(e.x, e.y);
            // A control acts when the finger lifts where it went down.
            if (hit && hit->control == pressed_ && hit->bannerId == pressedBanner_) Activate(pressed_, pressedBanner_);
            pressed_ = AdControl::None;
            return true;
        }
        case AppEventType::Back:
            if (consentUp_) return true;  // the form wants an answer
            // Banners alone do not take Back; it stays with the game.
            if (!adUp_) return false;
            // Back is the close control where there is one; a rewarded ad asks first.
            if (confirm_) confirm_ = false;
            else if (canForfeit_) confirm_ = true;
            else if (canClose_ && sdk_.close) sdk_.close();
            // Swallowed even when the ad cannot be closed yet, so that Back does not act on the
            // hidden game.
            return true;
        case AppEventType::Text:
        case AppEventType::Backspace:
        case AppEventType::Submit: return modal_;
        case AppEventType::FocusLost:
        case AppEventType::FocusGained:
        case AppEventType::Paused:
        // Held back only under a full-screen ad; with the consent form alone the game still gets
        // them.
        case AppEventType::Resumed: return adUp_;
        case AppEventType::Resized:
        // The window's size and the end of the program concern the rest of the app whatever is on
        // screen.
        case AppEventType::Quit: return false;
    }
    return false;
}

// Describes the last Build, except that "confirm" follows the taps at once. AdLayer cuts off the
// final brace to add a member, so the text must end with the outer object's brace.
std::string AdOverlay::DescribeJson() const {
    std::string s = "{\"modal\":";
    s += modal_ ? "true" : "false";
    char buf[256];
    if (adUp_) {
        std::snprintf(buf, sizeof buf,
                      ",\"ad\":{\"format\":\"%s\",\"media\":[%.1f,%.1f,%.1f,%.1f],\"mediaDrawn\":%s,\"confirm\":%s}",
                      adFormat_.c_str(), mediaRect_[0], mediaRect_[1], mediaRect_[2], mediaRect_[3],
                      mediaDrawn_ ? "true" : "false", confirm_ ? "true" : "false");
        s += buf;
    } else {
        s += ",\"ad\":null";
    }
    s += std::string(",\"consent\":") + (consentUp_ ? "true" : "false");
    s += ",\"banners\":[";
    for (size_t i = 0; i < bannerNotes_.size(); ++i) {
        const BannerNote& b = bannerNotes_[i];
        // Ten numbers per banner: the slot's x, y, width and height, the id, 1 or 0 for whether a
        // picture was drawn, then the picture's own rectangle.
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,%d,%d,%.1f,%.1f,%.1f,%.1f]", i ? "," : "", b.x, b.y,
                      b.w, b.h, b.id, b.drawn ? 1 : 0, b.picture[0], b.picture[1], b.picture[2], b.picture[3]);
        s += buf;
    }
    s += "],\"controls\":[";
    for (size_t i = 0; i < controls_.size(); ++i) {
        const AdControlRect& c = controls_[i];
        // These are the rectangles that take taps, so Close is listed with its margin of 16 units
        // on each side, larger than the drawn ring.
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,\"%s\"]", i ? "," : "", c.x, c.y, c.w, c.h,
                      ToString(c.control));
        s += buf;
    }
    return s + "]}";
}

}  // namespace plexo::app
