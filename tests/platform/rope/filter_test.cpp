// The collision filter rule on the game's own filter values.
#include <gtest/gtest.h>

#include "platform/rope/Types.h"

namespace plexo::rope {
namespace {

constexpr std::int32_t kPadLock = -65532;      // category 2, collides with all
constexpr std::int32_t kMid = -65535;          // category 0, collides with all
constexpr std::int32_t kHead = 536838144;      // category 15, collides with 0-12
constexpr std::int32_t kPreHead = 536813568;   // category 13, collides with 0-12

struct FilterCase {
    std::int32_t a, b;
    bool collide;
};

TEST(CollisionFilter, EachMaskMustHoldTheOthersCategory) {
    const FilterCase cases[] = {
        {kMid, kMid, true},        {kMid, kHead, true},        {kMid, kPreHead, true},
        {kHead, kHead, false},     {kHead, kPreHead, false},   {kPreHead, kPreHead, false},
        {kPadLock, kMid, true},    {kPadLock, kHead, true},    {kPadLock, kPreHead, true},
        {MakeFilter(0x0004, 0x0001), MakeFilter(0x0001, 0x0002), false},  // one-sided mask
        {MakeFilter(0x0006, 0x0001), MakeFilter(0x0001, 0x0002), true},   // any shared category counts
        {MakeFilter(0x0001, 0x0000), kMid, false},                       // empty mask: nothing
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(FiltersCollide(c.a, c.b), c.collide) << std::hex << c.a << " vs " << c.b;
        EXPECT_EQ(FiltersCollide(c.b, c.a), c.collide) << "the rule is symmetric";
    }
}

TEST(CollisionFilter, PacksCategoriesLowAndMaskHigh) {
    EXPECT_EQ(MakeFilter(0x0004, 0xFFFF), kPadLock);
    EXPECT_EQ(MakeFilter(0x0001, 0xFFFF), kMid);
    EXPECT_EQ(MakeFilter(0x8000, 0x1FFF), kHead);
    EXPECT_EQ(MakeFilter(0x2000, 0x1FFF), kPreHead);
    EXPECT_EQ(FilterCategories(kHead), 0x8000);
    EXPECT_EQ(FilterMask(kHead), 0x1FFF);
}

}  // namespace
}  // namespace plexo::rope
