#pragma once
#include <cstdint>

namespace plexo {

// One booster's holding in the player record.
struct ItemModule {
    int32_t Numb = 0;     // how many the player owns
    bool isLock = false;  // the booster is still locked

    bool operator==(const ItemModule&) const = default;
};

}  // namespace plexo
