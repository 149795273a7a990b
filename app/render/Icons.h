#pragma once
// Font Awesome 4.7 code points of the icons the UI shows.
#include <cstdint>

namespace plexo::app::icons {

constexpr uint32_t kHeart = 0xf004;
constexpr uint32_t kStar = 0xf005;
constexpr uint32_t kStarEmpty = 0xf006;
constexpr uint32_t kClose = 0xf00d;
constexpr uint32_t kSettings = 0xf013;
constexpr uint32_t kHome = 0xf015;
constexpr uint32_t kClock = 0xf017;
constexpr uint32_t kReplay = 0xf021;
constexpr uint32_t kLock = 0xf023;
constexpr uint32_t kVolume = 0xf028;
constexpr uint32_t kPlay = 0xf04b;
constexpr uint32_t kPlus = 0xf067;
constexpr uint32_t kShuffle = 0xf074;
constexpr uint32_t kKey = 0xf084;
constexpr uint32_t kTrophy = 0xf091;
constexpr uint32_t kScissors = 0xf0c4;
constexpr uint32_t kMusic = 0xf001;
constexpr uint32_t kMobile = 0xf10b;
constexpr uint32_t kCoins = 0xf1c0;  // a stack of discs reads as coins
constexpr uint32_t kCircle = 0xf111;
constexpr uint32_t kHandPointer = 0xf25a;
constexpr uint32_t kSnowflake = 0xf2dc;
constexpr uint32_t kFilm = 0xf008;
constexpr uint32_t kCheck = 0xf00c;
constexpr uint32_t kArrows = 0xf047;
constexpr uint32_t kGift = 0xf06b;
constexpr uint32_t kShield = 0xf132;
constexpr uint32_t kWarning = 0xf071;
constexpr uint32_t kSpinner = 0xf110;
constexpr uint32_t kStepForward = 0xf051;
constexpr uint32_t kExternalLink = 0xf08e;
constexpr uint32_t kTh = 0xf00a;  // a grid of squares: the level picker

}  // namespace plexo::app::icons
