/*
 * Checks one numeric member against its range, and on failure logs the old value and the outcome
 * before replacing it. CheckField takes one of three paths by the kind of field; the integer and
 * float paths share Replacement, Outcome and Report, while the time path builds its own line
 * because its range reads as dates. The result true means "was outside", not "was changed".
 */
#include "services/RecordRanges.h"

#include <charconv>
#include <cmath>

#include "platform/engine/DateTime.h"
#include "platform/engine/Log.h"

namespace plexo::ranges::detail {
namespace {

// The 1e15 limit also keeps the cast to a 64-bit integer in range; infinity fails it and goes to
// to_chars.
std::string NumberText(double v) {
    if (std::isnan(v)) return "NaN";
    // Whole numbers as people write them (1000000, not 1e+06).
    if (std::abs(v) < 1e15 && v == std::trunc(v)) return std::to_string(static_cast<std::int64_t>(v));
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

std::string RangeText(double min, double max) { return NumberText(min) + ".." + NumberText(max); }

void Report(std::string_view record, const std::string& member, const std::string& value, double min, double max,
            const std::string& outcome) {
    engine::Log::Warning(std::string(record) + ": " + member + " = " + value + " is outside " + RangeText(min, max) +
                         "; " + outcome);
}

std::string Outcome(OutOfRange policy, const std::string& used) {
    switch (policy) {
        case OutOfRange::Clamp: return "using " + used;
        case OutOfRange::Default: return "using the default " + used;
        case OutOfRange::Drop: return "the entry is left out";
    }
    return "using " + used;
}

// The value a failed check puts in: NaN and Default take the fallback.
double Replacement(double v, double min, double max, OutOfRange policy, double fallback) {
    // NaN has to be caught before the clamp: v < min is false for it, so it would come out as max.
    if (policy == OutOfRange::Default || std::isnan(v)) return fallback;
    // Reached only with v outside the range, so not below min means above max: 25 in 0..10 gives
    // 10, and -3 gives 0.
    return v < min ? min : max;
}

}  // namespace

bool CheckField(std::string_view record, const std::string& member, Field field, double min, double max,
                OutOfRange policy, double fallback) {
    if (auto* p = std::get_if<std::int32_t*>(&field)) {
        const double v = **p;
        if (v >= min && v <= max) return false;
        const auto used = static_cast<std::int32_t>(Replacement(v, min, max, policy, fallback));
        Report(record, member, std::to_string(**p), min, max, Outcome(policy, std::to_string(used)));
        // A dropped entry keeps its bad value; the true returned here is what makes Apply set its
        // drop flag and ApplyToList skip the entry.
        if (policy != OutOfRange::Drop) **p = used;
        return true;
    }
    if (auto* p = std::get_if<float*>(&field)) {
        const double v = **p;
        // NaN fails both comparisons, so it counts as outside without a test of its own.
        if (v >= min && v <= max) return false;
        const auto used = static_cast<float>(Replacement(v, min, max, policy, fallback));
        Report(record, member, NumberText(v), min, max, Outcome(policy, NumberText(used)));
        if (policy != OutOfRange::Drop) **p = used;
        return true;
    }
    const BinaryTime t = std::get<BinaryTime>(field);
    if (*t.value == 0) return false;
    const double seconds = engine::DateTime::FromBinary(*t.value).ToUnixSeconds();
    if (seconds >= min && seconds <= max) return false;
    // A moment has no nearer end worth keeping: every policy but Drop puts the fallback in.
    const auto used = static_cast<std::int64_t>(fallback);
    const std::string when = engine::DateTime::FromBinary(*t.value).ToIso8601();
    const std::string range = engine::DateTime::FromUnixSeconds(min).ToIso8601() + ".." +
                              engine::DateTime::FromUnixSeconds(max).ToIso8601();
    engine::Log::Warning(std::string(record) + ": " + member + " = " + std::to_string(*t.value) + " (" + when +
                         ") is outside " + range + "; " +
                         (policy == OutOfRange::Drop ? "the entry is left out" : "using " + std::to_string(used)));
    // The fallback goes in as it is, so it must be in the binary time form, although min and max
    // are Unix seconds; a rule's default fallback of 0 stores "never".
    if (policy != OutOfRange::Drop) *t.value = used;
    return true;
}

}  // namespace plexo::ranges::detail
