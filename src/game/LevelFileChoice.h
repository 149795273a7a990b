#pragma once
// Which level file a level number loads, by difficulty variant.
#include <cstdint>
#include <string>

namespace plexo {

// "" / "_0" / "_1": difficulty 1 plays the "_0" variants below level 730;
// difficulty 2 and above the "_1" variants below 501 and "_0" up to 729.
std::string LevelSuffix(std::int32_t difficulty, std::int32_t level);

// "Levels/Level " + level + suffix, the resource path of the level file.
std::string LevelResourcePath(std::int32_t level, std::int32_t difficulty);

}  // namespace plexo
