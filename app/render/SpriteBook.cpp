#include "app/render/SpriteBook.h"

#include <algorithm>
#include <cctype>

#include "app/render/Icons.h"

namespace plexo::app {
namespace {

std::string Lower(const std::string& s) {
    std::string l = s;
    for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kViolet{0.55f, 0.45f, 0.95f, 1};
constexpr Rgba kGreen{0.33f, 0.78f, 0.42f, 1};
constexpr Rgba kRed{0.93f, 0.33f, 0.36f, 1};
constexpr Rgba kInk{0.40f, 0.35f, 0.80f, 1};
constexpr Rgba kGrey{0.62f, 0.62f, 0.68f, 1};
constexpr Rgba kGold{0.96f, 0.70f, 0.15f, 1};
constexpr Rgba kOrange{0.98f, 0.58f, 0.20f, 1};
constexpr Rgba kBlue{0.25f, 0.58f, 0.95f, 1};
constexpr Rgba kSlate{0.30f, 0.33f, 0.42f, 1};

SpriteLook Make(SpriteShape shape, float radius, Rgba base, uint32_t glyph = 0, Rgba glyphColor = kWhite) {
    SpriteLook l;
    l.shape = shape;
    l.cornerRadius = radius;
    l.base = base;
    l.glyph = glyph;
    l.glyphColor = glyphColor;
    return l;
}

struct Word {
    const char* word;
    uint32_t glyph;
    Rgba color;
};

// Icon words, most specific first.
const Word kIconWords[] = {
    {"heart", icons::kHeart, kRed},          {"live", icons::kHeart, kRed},
    {"coin", icons::kCoins, kGold},          {"gold", icons::kCoins, kGold},
    {"star_empty", icons::kStarEmpty, kGold}, {"star", icons::kStar, kGold},
    {"setting", icons::kSettings, kWhite},   {"gear", icons::kSettings, kWhite},
    {"replay", icons::kReplay, kWhite},      {"retry", icons::kReplay, kWhite},
    {"restart", icons::kReplay, kWhite},     {"unlock", icons::kKey, kGold},
    {"lock", icons::kLock, kGrey},           {"key", icons::kKey, kGold},
    {"scissor", icons::kScissors, kInk},     {"freeze", icons::kSnowflake, kInk},
    {"snow", icons::kSnowflake, kInk},       {"shuffle", icons::kShuffle, kInk},
    {"outofmove", icons::kArrows, kInk},     {"moves", icons::kPlus, kInk},
    {"plus", icons::kPlus, kInk},            {"loading", icons::kSpinner, kWhite},
    {"close", icons::kClose, kWhite},        {"home", icons::kHome, kWhite},
    {"sound", icons::kVolume, kWhite},
    {"music", icons::kMusic, kWhite},        {"vibrat", icons::kMobile, kWhite},
    {"clock", icons::kClock, kInk},          {"time", icons::kClock, kInk},
    {"hand", icons::kHandPointer, kWhite},   {"trophy", icons::kTrophy, kGold},
    {"video", icons::kFilm, kWhite},         {"ads", icons::kFilm, kWhite},
    {"warning", icons::kWarning, {1.0f, 0.80f, 0.20f, 1}},
    {"check", icons::kCheck, kWhite},        {"gift", icons::kGift, kGold},
    {"play", icons::kPlay, kWhite},  // last: "replay" and "display" mean something else
};

const Word* IconWord(const std::string& n) {
    for (const auto& w : kIconWords) {
        if (n.find(w.word) != std::string::npos) return &w;
    }
    return nullptr;
}

SpriteLook With(SpriteLook l, SpriteEffect e) {
    l.effect = e;
    return l;
}

}  // namespace

Rgba BackdropTop(Rgba t) { return {t.r * 0.55f, t.g * 0.62f, std::min(1.0f, t.b * 0.98f), 1}; }
Rgba BackdropBottom(Rgba t) { return {t.r + (1 - t.r) * 0.55f, t.g + (1 - t.g) * 0.5f, t.b + (1 - t.b) * 0.5f, 1}; }

SpriteLook LookUpSprite(const std::string& name) {
    const std::string n = Lower(name);
    if (n.empty()) return Make(SpriteShape::Box, 0, kWhite);
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    const Word* icon = IconWord(n);
    const bool locked = has("locked") || has("_off");

    // Booster icons: the small and big pictures, grey while still locked.
    if (n.rfind("icon_", 0) == 0) {
        // The booster's own picture; "locked" only greys it.
        std::string what = n;
        if (auto at = what.find("locked"); at != std::string::npos) what.erase(at, 6);
        if (const Word* w = IconWord(what)) return Make(SpriteShape::Icon, 0, locked ? kGrey : w->color, w->glyph);
    }
    // Popup skins by level state (GameData/PopupData): the card's border, the
    // title ribbon and the close button take the state's colour.
    if (n.rfind("popup_", 0) == 0) {
        const Rgba state = has("veryhard") ? kRed : has("hard") ? kOrange : kViolet;
        // The ribbon lies in the card's band, of the band's own colour: only
        // its caption shows, as every dialog's title does.
        if (has("_title")) {
            SpriteLook l = Make(SpriteShape::Panel, 0.5f, state);
            l.base.a = 0;
            return l;
        }
        if (has("_x")) return Make(SpriteShape::Panel, 0.5f, kRed);
        if (has("_bg")) {
            SpriteLook l = Make(SpriteShape::Panel, 0.08f, kWhite);
            l.outline = true;
            if (has("hard")) l.outlineColor = state;
            l.effect = SpriteEffect::Card;
            l.accent = state;
            l.band = kCardBand;
            return l;
        }
    }
    // Pictures of words: the words in the title band.
    if (has("timeoutsprite") || has("outofmovesprite")) {
        SpriteLook l = Make(SpriteShape::Panel, 0.5f, kViolet);
        l.base.a = 0;
        l.label = has("timeout") ? "Time out!" : "Out of moves!";
        return l;
    }
    // The retry popup's one button: retry (green) or give up (red).
    if (has("retrysprite")) return Make(SpriteShape::Panel, 0.5f, kGreen);
    if (has("giveupsprite")) return Make(SpriteShape::Panel, 0.5f, kRed);
    // Home map markers: round badges (the current level gold) that carry
    // their number in white.
    if (has("level_marker")) {
        SpriteLook l = Make(SpriteShape::Panel, 0.5f, has("current") ? kGold : kViolet);
        l.outline = false;
        l.effect = SpriteEffect::Marker;
        l.current = has("current");
        l.accent = {1.0f, 0.86f, 0.35f, 1};
        return l;
    }
    // The map's path: pieces of rope laid end to end.
    if (has("vora_piece")) return With(Make(SpriteShape::Panel, 0.2f, kWhite), SpriteEffect::Rope);
    if (has("map_fade")) return With(Make(SpriteShape::Box, 0, kWhite), SpriteEffect::Fade);
    if (has("burst")) return With(Make(SpriteShape::Box, 0, kWhite), SpriteEffect::Burst);
    // A switch: on is green with the knob at the right, off grey with it at
    // the left, and each says which in words.
    if (has("toggle_")) {
        SpriteLook l = With(Make(SpriteShape::Panel, 0.5f, kWhite), SpriteEffect::Switch);
        l.on = has("_on");
        l.label = l.on ? "ON" : "OFF";
        l.accent = l.on ? kGreen : kGrey;
        return l;
    }
    if (has("input")) {
        SpriteLook l = With(Make(SpriteShape::Panel, 0.3f, kWhite), SpriteEffect::Field);
        l.outlineColor = {0.62f, 0.55f, 0.95f, 1};
        return l;
    }
    // The home screen's background has depth; other full-screen pictures are
    // their image's colour.
    if (has("home_bg")) return With(Make(SpriteShape::Box, 0, kWhite), SpriteEffect::Backdrop);
    if (has("scene_change") || has("background")) return Make(SpriteShape::Box, 0, kWhite);
    // Screen-edge effects (freeze, time warning): a thick border only.
    if (has("freeze_frame") || has("warning_frame")) return Make(SpriteShape::Frame, 0, kWhite);
    // Counters on the bars: a pill with its icon at the left end.
    // Hearts and coins carry their icon; the longer counters (time, moves)
    // have labels that fill the pill, so they stay plain.
    if ((has("frame") || has("board")) && icon && (icon->glyph == icons::kHeart || icon->glyph == icons::kCoins)) {
        return Make(SpriteShape::PillIcon, 0.5f, kWhite, icon->glyph, icon->color);
    }
    if (has("_board")) return Make(SpriteShape::Panel, 0.5f, kWhite);
    if (has("bar_fill") || has("bar_frame") || has("_bar")) return Make(SpriteShape::Panel, 0.5f, kWhite);
    if (has("badge") || has("dot")) return Make(SpriteShape::Panel, 0.5f, kWhite);
    // A menu bar is a panel of the screen, not a dialog: no card border.
    if (has("menu")) return With(Make(SpriteShape::Panel, 0.15f, kWhite), SpriteEffect::Bar);
    if (has("popup") || has("panel") || has("dialog")) {
        SpriteLook l = Make(SpriteShape::Panel, 0.08f, kWhite);
        l.outline = true;
        return l;
    }
    if (has("booster_bg") || has("item_bg")) return Make(SpriteShape::Panel, 0.25f, locked ? kGrey : kWhite);
    if (has("button") || has("btn")) {
        if (has("close")) return Make(SpriteShape::Panel, 0.5f, kRed);
        if (has("green") || has("ok") || has("claim") || has("buy")) return Make(SpriteShape::Panel, 0.5f, kGreen);
        if (has("play") && !has("replay")) return Make(SpriteShape::Panel, 0.5f, kGreen);
        if (has("red")) return Make(SpriteShape::Panel, 0.5f, kRed);
        if (has("orange")) return Make(SpriteShape::Panel, 0.5f, kOrange);
        if (has("blue")) return Make(SpriteShape::Panel, 0.5f, kBlue);
        // A button named after what it does shows that as its icon.
        // "Add" buttons show their thing in its own colour, so the "+" on it reads.
        if (icon && has("add")) return Make(SpriteShape::PanelIcon, 0.3f, kViolet, icon->glyph, icon->color);
        if (icon) return Make(SpriteShape::PanelIcon, 0.3f, kViolet, icon->glyph, kWhite);
        // The level picker (a testers' tool): a grid of levels.
        if (has("level")) return Make(SpriteShape::PanelIcon, 0.3f, kSlate, icons::kTh, kWhite);
        return Make(SpriteShape::Panel, 0.5f, kViolet);
    }
    if (icon) return Make(SpriteShape::Icon, 0, icon->color, icon->glyph);
    if (has("bg") || has("frame") || has("board") || has("box") || has("card")) return Make(SpriteShape::Panel, 0.22f, kWhite);
    return Make(SpriteShape::Panel, 0.22f, kWhite);
}

}  // namespace plexo::app
