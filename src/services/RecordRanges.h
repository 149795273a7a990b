#pragma once
// What a record's numeric member may hold, and what a value that maps but
// makes no sense becomes. The mapping (platform/json) only checks the form:
// a loading time of 1e9 s or a reward of -5000 coins maps fine. Each record
// keeps a small table of rules next to its JSON mapping and applies it right
// after mapping, to fetched, cached and stored text alike, so a bad value that
// was saved heals at the next start. Every value put right is written as one
// warning line naming the record, the member and the value, test mode or not.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plexo::ranges {

// The wallet holds at most this many coins; no price or reward goes above it.
inline constexpr std::int32_t kMaxCoins = 999'999'999;
// The last level of the game (GlobalValues::maxLevel; checked there).
inline constexpr std::int32_t kMaxLevel = 950;
inline constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

enum class OutOfRange {
    Clamp,    // the nearest end of the range
    Default,  // the record's default value (for the player record: the first-run value)
    Drop,     // list entries only: the entry is left out of the list
};

// A moment in the player record's binary time form; 0 means "never" and is
// always valid. Its range is given in Unix seconds.
struct BinaryTime {
    std::int64_t* value;
};

// One numeric member as a rule sees it.
using Field = std::variant<std::int32_t*, float*, BinaryTime>;

template <class R>
struct Rule {
    const char* member;  // the JSON path, e.g. "coin_config.coin_reward"
    double min;          // inclusive
    double max;          // inclusive
    OutOfRange policy;
    Field (*field)(R&);
    double fallback = 0;  // the value Default puts in
    // When set, the upper end is this other member's value (already checked:
    // rules apply in table order).
    double (*maxFrom)(const R&) = nullptr;
};

namespace detail {
// Checks one value; puts it right and logs one line when it is outside
// [min, max]. Returns whether it was outside (for Drop: whether the entry goes).
bool CheckField(std::string_view record, const std::string& member, Field field, double min, double max,
                OutOfRange policy, double fallback);
}  // namespace detail

// Applies the rules to one record. `prefix` goes before every member name in
// the log ("time_config[2]."). Returns how many values were outside; sets
// *drop when a Drop rule failed.
template <class R>
int Apply(R& record, std::string_view recordName, std::span<const Rule<R>> rules, std::string_view prefix = {},
          bool* drop = nullptr) {
    int fixed = 0;
    for (const Rule<R>& rule : rules) {
        const double max = rule.maxFrom ? rule.maxFrom(record) : rule.max;
        if (detail::CheckField(recordName, std::string(prefix) + rule.member, rule.field(record), rule.min, max,
                               rule.policy, rule.fallback)) {
            ++fixed;
            if (rule.policy == OutOfRange::Drop && drop) *drop = true;
        }
    }
    return fixed;
}

// Applies the rules to every entry of a list; an entry that fails a Drop rule
// is left out. Returns how many values were outside.
template <class E>
int ApplyToList(std::vector<E>& list, std::string_view recordName, std::string_view listName,
                std::span<const Rule<E>> rules) {
    int fixed = 0;
    std::vector<E> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool drop = false;
        fixed += Apply(list[i], recordName, rules, std::string(listName) + "[" + std::to_string(i) + "].", &drop);
        if (!drop) kept.push_back(std::move(list[i]));
    }
    list = std::move(kept);
    return fixed;
}

// a + b for coin counts and similar: saturates at the ends of [lo, hi]
// instead of overflowing.
inline std::int32_t AddClamped(std::int64_t a, std::int64_t b, std::int64_t lo, std::int64_t hi) {
    const std::int64_t sum = a + b;  // both are 32-bit values: no 64-bit overflow
    return static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}
// a + b, saturated at the ends of the 32-bit range.
inline std::int32_t AddSaturated(std::int32_t a, std::int32_t b) {
    return AddClamped(a, b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

}  // namespace plexo::ranges
