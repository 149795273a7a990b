#pragma once
// The coin wallet. After the record is loaded the wallet is the source of
// truth; every change is mirrored into DataManager::data.totalCoin. It does not
// clamp: spenders check the balance first.
#include <cstdint>

#include "progression/Event.h"

namespace plexo {

class CoinManager {
public:
    static inline Event<int32_t> onCoinChange;

    static int32_t totalCoin() { return coin_; }
    // Stores the count, raises onCoinChange with it, then writes the record.
    static void totalCoin(int32_t value);

    static void Reset() {
        coin_ = 0;
        onCoinChange.Clear();
    }

private:
    static inline int32_t coin_ = 0;
};

}  // namespace plexo
