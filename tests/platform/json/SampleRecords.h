#pragma once
// Records shaped like the game's: a nested value record, lists of values and
// of records, every scalar kind. Item is mapped in sample_item.cpp, the others
// in json_record_test.cpp, so nesting across files is covered.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace plexo::testing {

struct Item {
    std::int32_t Numb = 0;
    bool isLock = false;
};

struct Swap {
    std::int32_t level = 0;
    std::vector<std::int32_t> position;
};

struct Sample {
    std::int32_t difficult_level = 0;
    std::int64_t lastTime = 0;
    bool sound = false;
    float loadingTime = 0.0f;
    double ratio = 0.0;
    std::string name;
    Item scissorItem;
    Item freezeItem{0, true};
    std::vector<Swap> swaps;
    std::vector<std::string> tags;
};

}  // namespace plexo::testing

PLEXO_JSON_DECLARE(plexo::testing::Item);
