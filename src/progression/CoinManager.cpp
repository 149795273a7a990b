#include "progression/CoinManager.h"

#include "progression/DataManager.h"

namespace plexo {

void CoinManager::totalCoin(int32_t value) {
    coin_ = value;
    if (onCoinChange.HasListeners()) onCoinChange.Invoke(value);
    DataManager::data.totalCoin = value;
}

}  // namespace plexo
