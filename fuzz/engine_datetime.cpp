// fuzz-deps: plexo_engine
// ISO-8601 text (the sim's `clock set`, stored time texts) and the saved binary
// time form: parsing never crashes, and whatever parses formats and parses back
// to the same instant (to the millisecond); any 64-bit value read as a binary time stays in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"

using plexo::engine::Clock;
using plexo::engine::DateTime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Clock::SetLocalOffsetOverride(5 * 3600 + 1800);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto t = DateTime::ParseIso8601(text)) {
        // The text keeps milliseconds: reading it back lands within one of the original.
        auto again = DateTime::ParseIso8601(t->ToIso8601());
        if (!again) std::abort();
        int64_t d = again->ToUniversalTime().Ticks() - t->ToUniversalTime().Ticks();
        if (d > 0 || d <= -10000) std::abort();
    }
    if (size >= 8) {
        int64_t bin;
        std::memcpy(&bin, data, 8);
        DateTime d = DateTime::FromBinary(bin);
        if (d.Ticks() < 0 || d.Ticks() > DateTime::kMaxTicks) std::abort();
        (void)d.ToIso8601();
        (void)DateTime::FromBinary(d.ToBinary());
    }
    return 0;
}
