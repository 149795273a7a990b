/*
 * Formats a number of seconds as a fixed-width clock text.
 */
#include "progression/TimeText.h"

#include <cstdio>

namespace plexo {

std::string MinutesSecondsText(int32_t seconds) {
    if (seconds < 0) seconds = 0;
    // Both fields stay below 60, so six bytes are enough.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return buf;
}

}  // namespace plexo
