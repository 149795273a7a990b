/*
 * Checks the arithmetic between board slots and world positions, and the board size and field of
 * view each map number gives. The rounding cases matter to the slot cases: a point midway between
 * two slots goes to the even index.
 */
#include <gtest/gtest.h>

#include "game/BoardMath.h"

using namespace plexo;
using engine::Vec3;

TEST(BoardMath, RoundsHalvesToEven) {
    struct Case { double in; int out; } cases[] = {
        {2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3},
    };
    for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(BoardMath, SlotGeometryOnSmallestBoard) {
    // 4 x 6 board: offsets 1.5 and 2.5.
    float xo = (BoardColumns(1) - 1) / 2.0f, yo = (BoardRows(1) - 1) / 2.0f;
    EXPECT_EQ(SlotPosition(0, 0, xo, yo), Vec3(-1.5f, 0, -2.5f));
    EXPECT_EQ(SlotPosition(3, 5, xo, yo), Vec3(1.5f, 0, 2.5f));
    EXPECT_EQ(SlotUnder({-1.0f, 7.0f, 0.0f}, xo, yo).x, 0);  // R(0.5) = 0
    EXPECT_EQ(SlotUnder({0.0f, 0.0f, 0.0f}, xo, yo).x, 2);   // R(1.5) = 2
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 6; ++y) EXPECT_EQ(SlotUnder(SlotPosition(x, y, xo, yo), xo, yo), (SlotCoord{x, y}));
}

TEST(BoardMath, BoardSizeAndFieldOfViewByMap) {
    struct Case { int map, cols, rows; float fov; } cases[] = {
        {1, 4, 6, 55.0f}, {2, 5, 7, 60.5f}, {3, 6, 8, 68.2f}, {4, 7, 9, 75.0f}, {5, 8, 10, 82.0f}, {0, 3, 5, 55.0f},
        {9, 12, 14, 55.0f},
    };
    // In these cases a map has map + 3 columns and map + 5 rows, so map 9 still gives 12 x 14; the
    // field of view falls back to 55 for maps 0 and 9.
    for (auto c : cases) {
        EXPECT_EQ(BoardColumns(c.map), c.cols);
        EXPECT_EQ(BoardRows(c.map), c.rows);
        EXPECT_FLOAT_EQ(FieldOfViewForMap(c.map), c.fov);
    }
}
