#pragma once
// The saved player record. Field order is the order of the saved JSON text and
// the names are its keys, so neither may change. A new record is all zero/false:
// that is what a stored record gets for keys it does not carry. The first-run
// values live in FirstRun().
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progression/ItemModule.h"

namespace plexo {

struct DataModule {
    int32_t difficult_level = 0;
    int32_t currentLevel = 0;
    int32_t lives = 0;
    int32_t lifeTime = 0;      // seconds to refill one life
    int32_t totalCoin = 0;
    int32_t remainsTime = 0;   // seconds to the next life
    int64_t lastTime = 0;      // engine binary time (local flag + UTC ticks); 0 = never
    bool highStarRate = false;
    int32_t messageNoti = 0;
    float loadingTime = 0.0f;  // seconds the loading bar fills
    bool level_4 = false;      // reserved flags, kept in the record
    bool level_5 = false;
    bool level_6 = false;
    bool level_8 = false;
    bool level_9 = false;
    bool sound = false;
    bool vibrate = false;
    int32_t notiRefillId = 0;
    ItemModule scissorItem;
    ItemModule freezeItem;  // shared by the Freeze and Moves boosters
    ItemModule shuffleItem;

    // The record of a player who has never saved.
    static DataModule FirstRun();

    // Maps stored text onto a new record by field name. False when the text is
    // not a JSON object of the record's shape (reason in *error); `out` is
    // then left untouched.
    static bool TryFromJsonText(std::string_view text, DataModule& out, std::string* error = nullptr);
    // As above, but a member that does not map gets its first-run value and
    // its reason is added to `reset`; false only when the text is not a JSON
    // object. (A member that is absent still stays zero/false.)
    static bool TryFromJsonTextLenient(std::string_view text, DataModule& out, std::vector<std::string>& reset);
    // Puts every member that maps but is outside its range right (the table
    // in DataModule.cpp) and logs one line for each; applied to the stored
    // record at every load. Returns how many values were outside.
    int CheckRanges();
    // The saved form: one JSON object, fields in declaration order.
    std::string ToJsonText() const;

    bool operator==(const DataModule&) const = default;
};

}  // namespace plexo
