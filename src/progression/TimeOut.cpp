/*
 * Offers a continue for coins once the level's time or moves are gone. Opening sets the TimeOut
 * state and fills the texts from the config; from there Continue pays and returns to play, while
 * Close hands over to the retry popup. The price follows revive_times, which Continue raises, so
 * the next offer is priced one step further.
 */
#include "progression/TimeOut.h"

#include <algorithm>

#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "progression/CoinManager.h"
#include "progression/GameLinks.h"
#include "progression/PopupManager.h"
#include "progression/TopUI.h"

namespace plexo {

int32_t TimeOut::ContinuePrice(int32_t first, int32_t addition, int32_t reviveTimes) {
    // In 64 bits: many continues at a large addition must not wrap to a low price.
    const int64_t price = int64_t{first} + int64_t{reviveTimes} * int64_t{addition};
    // With first 100 and addition 50, the third continue (reviveTimes 2) costs 200. The lower
    // bound matters to Continue: a negative price would add coins instead of taking them.
    return static_cast<int32_t>(std::clamp<int64_t>(price, 0, CoinManager::maxCoins));
}

int32_t TimeOut::CurrentPrice() {
    const auto& p = GameLinks::Config().coin_config.time_out_price;
    return ContinuePrice(p.first, p.addition, LevelManager::revive_times);
}

void TimeOut::OpenPopup() {
    PopupStateChange::OpenPopup();
    GameLinks::State(GameState::TimeOut);
    coinText = std::to_string(CoinManager::totalCoin());
    priceText = std::to_string(CurrentPrice());
    const auto& cfg = GameLinks::Config();
    const int32_t difficulty = cfg.difficult_level;
    const int32_t level = GameLinks::CurrentLevel();
    const auto seconds = [&] {
        description = "Get <color=#008EE0>" + std::to_string(cfg.freeze_config.time) + "</color> seconds to keep playing!";
        bonusText = "+" + std::to_string(cfg.freeze_config.time);
    };
    // The texts stay as they were: the defaults, or those of an earlier opening.
    if (difficulty <= 0) return;
    if (difficulty == 1 && level < GlobalValues::levelUnlockTimerForMoves) {
        icon = "iconOutofMove";
        title = "outOfMoveSprite";
        description = "Get <color=#008EE0>" + std::to_string(cfg.move_config.move) + "</color> moves to keep playing!";
        bonusText = "+" + std::to_string(cfg.move_config.move);
    } else if (difficulty == 1) {
        icon = "iconTimeOut";
        title = "timeOutSprite";
        seconds();
    } else {
        // Icon and title are left alone here; only the seconds are filled in.
        seconds();
    }
}

void TimeOut::Continue() {
    // Taken before revive_times goes up; read afterwards it would already be the next step's
    // price.
    const int32_t price = CurrentPrice();
    // With too few coins the popup stays open and nothing is changed.
    if (CoinManager::totalCoin() < price) return;
    ClosePopup();
    LevelManager::revive_times += 1;
    CoinManager::Add(-price);
    GameLinks::State(GameState::Play);
    if (TopUI* bar = GameLinks::LevelBar()) bar->GetExtraTime();
    // The next pick restarts the countdown.
    GameLinks::LevelStarted(false);
    GameLinks::CollectVora();
}

void TimeOut::Close() {
    ClosePopup();
    // Still TimeOut: the retry popup takes a life.
    PopupManager::GetPopup(PopupType::Retry)->OpenPopup();
    GameLinks::LogEventLevelEnd(GameLinks::CurrentLevel(), "Normal", false);
}

}  // namespace plexo
