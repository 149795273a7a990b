#include <gtest/gtest.h>

#include "game/LevelFileChoice.h"

using namespace plexo;

TEST(LevelFileChoice, PathByDifficultyAndLevel) {
    struct Case { int d, n; const char* path; } cases[] = {
        {2, 500, "Levels/Level 500_1"}, {2, 501, "Levels/Level 501_0"}, {2, 729, "Levels/Level 729_0"},
        {2, 730, "Levels/Level 730"},   {1, 729, "Levels/Level 729_0"}, {1, 730, "Levels/Level 730"},
        {1, 12, "Levels/Level 12_0"},   {0, 12, "Levels/Level 12"},     {-1, 3, "Levels/Level 3"},
        {5, 12, "Levels/Level 12_1"},   {0, 950, "Levels/Level 950"},
    };
    for (auto c : cases) EXPECT_EQ(LevelResourcePath(c.n, c.d), c.path) << c.d << " " << c.n;
}
