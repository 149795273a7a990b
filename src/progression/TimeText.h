#pragma once
#include <cstdint>
#include <string>

namespace plexo {

// "mm:ss" with the minutes taken within the hour: 1799 s -> "29:59",
// 5400 s -> "30:00". Negative values show as "00:00".
std::string MinutesSecondsText(int32_t seconds);

}  // namespace plexo
