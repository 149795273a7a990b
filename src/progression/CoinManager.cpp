/*
 * Clamps each new balance before passing it to listeners and the record.
 */
#include "progression/CoinManager.h"

#include <algorithm>

#include "progression/DataManager.h"

namespace plexo {

void CoinManager::totalCoin(int32_t value) {
    value = std::clamp(value, 0, maxCoins);
    coin_ = value;
    // Inside a handler, totalCoin() is already new while the record still holds its earlier value.
    if (onCoinChange.HasListeners()) onCoinChange.Invoke(value);
    DataManager::data.totalCoin = value;
}

void CoinManager::Add(int32_t delta) { totalCoin(ranges::AddClamped(coin_, delta, 0, maxCoins)); }

}  // namespace plexo
