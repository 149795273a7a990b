#include "app/render/SpriteBook.h"

#include <cctype>

#include "app/render/Icons.h"

namespace plexo::app {
namespace {

std::string Lower(const std::string& s) {
    std::string l = s;
    for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

}  // namespace

SpriteLook LookUpSprite(const std::string& name) {
    const std::string n = Lower(name);
    SpriteLook look;
    if (n.empty()) return look;  // a plain coloured box
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    // Panels first: "bg", "panel", "button"… win over an icon word inside them
    // ("btn_play_bg" is the button's face, its icon is a separate image).
    if (has("bg") || has("panel") || has("frame") || has("popup") || has("board") || has("bar") || has("btn") ||
        has("button") || has("box") || has("card") || has("tab")) {
        look.cornerRadius = has("circle") || has("round") ? 0.5f : has("bar") ? 0.5f : 0.22f;
        look.outline = has("frame") || has("outline");
        return look;
    }
    struct Word {
        const char* word;
        uint32_t glyph;
    };
    static const Word kIcons[] = {
        {"heart", icons::kHeart},       {"live", icons::kHeart},        {"life", icons::kHeart},
        {"coin", icons::kCoins},        {"gold", icons::kCoins},        {"star_empty", icons::kStarEmpty},
        {"star", icons::kStar},         {"setting", icons::kSettings},  {"gear", icons::kSettings},
        {"replay", icons::kReplay},     {"retry", icons::kReplay},      {"restart", icons::kReplay},
        {"unlock", icons::kKey},        {"lock", icons::kLock},         {"key", icons::kKey},
        {"scissor", icons::kScissors},  {"cut", icons::kScissors},      {"freeze", icons::kSnowflake},
        {"snow", icons::kSnowflake},    {"ice", icons::kSnowflake},     {"shuffle", icons::kShuffle},
        {"moves", icons::kPlus},        {"plus", icons::kPlus},         {"add", icons::kPlus},
        {"close", icons::kClose},       {"x_", icons::kClose},          {"exit", icons::kClose},
        {"home", icons::kHome},         {"play", icons::kPlay},         {"sound", icons::kVolume},
        {"music", icons::kMusic},       {"vibrat", icons::kMobile},     {"clock", icons::kClock},
        {"timer", icons::kClock},       {"time", icons::kClock},        {"hand", icons::kHandPointer},
        {"trophy", icons::kTrophy},     {"win", icons::kTrophy},        {"video", icons::kFilm},
        {"ads", icons::kFilm},          {"check", icons::kCheck},       {"gift", icons::kGift},
        {"shield", icons::kShield},     {"dot", icons::kCircle},
    };
    for (const auto& w : kIcons) {
        if (has(w.word)) {
            look.icon = true;
            look.glyph = w.glyph;
            return look;
        }
    }
    look.cornerRadius = 0.22f;
    return look;
}

}  // namespace plexo::app
