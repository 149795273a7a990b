/*
 * Pins down two segment tests that disagree on contact, plus the comparison with zero. The
 * top-down test drops y and refuses a touch at an end, while the scissors test accepts some
 * touches. Swapping one for the other would change results at the edges, and the tables spell out
 * where.
 */
#include <gtest/gtest.h>

#include "game/Crossing.h"

using namespace plexo;
using engine::Vec2;
using engine::Vec3;

TEST(Crossing, TopDownCrossingIsStrictAndIgnoresHeight) {
    struct Case { Vec3 a, b, c, d; bool cross; const char* why; } cases[] = {
        {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, true, "plain cross"},
        {{-1, 5, 0}, {1, 5, 0}, {0, -3, -1}, {0, 2, 1}, true, "height does not matter"},
        {{-1, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}, false, "touching at an end point"},
        {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, "T at the other's end"},
        {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, false, "same segment (zero den)"},
        {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {1, 0, 1}, false, "parallel"},
        {{-1, 0, 0}, {1, 0, 0}, {2, 0, -1}, {2, 0, 1}, false, "apart"},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 0, 1}, false, "degenerate segment"},
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentsCrossXZ(c.a, c.b, c.c, c.d), c.cross) << c.why;
}

TEST(Crossing, ScissorsSegmentTest) {
    struct Case { Vec2 a, b, c, d; bool hit; const char* why; } cases[] = {
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, true, "cross"},
        {{-1, 0}, {1, 0}, {1, -1}, {1, 1}, true, "touching the end counts (closed ranges)"},
        {{-1, 0}, {1, 0}, {-2, 0}, {2, 0}, false, "collinear: numerator zero"},
        {{-1, 0}, {1, 0}, {-2, 1}, {2, 1}, false, "parallel"},
        {{-1, 0}, {1, 0}, {0, 1}, {0, 2}, false, "beyond the swipe"},
        // The rope segment's first point lying exactly on the swipe's line (n = 0) misses.
        {{0, 0}, {2, 0}, {0, -1}, {0, 1}, false, "first point on the swipe line"},
        {{0.001f, 0}, {2, 0}, {0, -1}, {0, 1}, false, "just beyond"},
        {{-0.001f, 0}, {2, 0}, {0, -1}, {0, 1}, true, "just across"},
    };
    // The first segment is the rope's and the second the swipe's, and the order of the rope's two
    // points matters: with b on the swipe's line, as in the touching row at (1, 0), it is a hit,
    // but with a there it is a miss.
    for (const auto& c : cases) EXPECT_EQ(SegmentSegmentIntersection(c.a, c.b, c.c, c.d), c.hit) << c.why;
}

TEST(Crossing, ApproximatelyZeroIsPracticallyExact) {
    EXPECT_TRUE(ApproximatelyZero(0.0f));
    EXPECT_TRUE(ApproximatelyZero(-0.0f));
    // Values as small as 1e-30 must still count as nonzero; a usual tolerance such as 1e-6 would
    // fail here.
    EXPECT_FALSE(ApproximatelyZero(1e-30f));
    EXPECT_FALSE(ApproximatelyZero(-1e-20f));
}
