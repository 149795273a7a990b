#pragma once
// The coin wallet. After the record is loaded the wallet is the source of
// truth; every change is mirrored into DataManager::data.totalCoin. It holds
// 0..maxCoins: spenders still check the balance first, and every earning and
// spending goes through Add, which saturates instead of overflowing.
#include <cstdint>

#include "progression/Event.h"
#include "services/RecordRanges.h"

namespace plexo {

class CoinManager {
public:
    static constexpr int32_t maxCoins = ranges::kMaxCoins;
    static inline Event<int32_t> onCoinChange;

    static int32_t totalCoin() { return coin_; }
    // Stores the count (kept within 0..maxCoins), raises onCoinChange with it,
    // then writes the record.
    static void totalCoin(int32_t value);
    // totalCoin + delta, saturated at 0 and maxCoins.
    static void Add(int32_t delta);

    static void Reset() {
        coin_ = 0;
        onCoinChange.Clear();
    }

private:
    static inline int32_t coin_ = 0;
};

}  // namespace plexo
