// The nine-slice grid: where each column and row lies in the frame and in the destination.
#include "sprite/NineSlice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bounds = std::array<float, 4>;

TEST(NineSliceGrid, ColumnsForEachDestinationWidth)
{
    // A 30-pixel frame with a left inset of 8 and a right one of 6: a middle of 16.
    CNineSliceData slice;
    slice.left = 8;
    slice.right = 6;
    struct Case {
        const char* what;
        int32_t frameWidth;
        float width;
        Bounds src, dst;
    };
    const Case cases[] = {
        {"natural size", 30, 30, {0, 8, 24, 30}, {0, 8, 24, 30}},
        {"middle stretched", 30, 46, {0, 8, 24, 30}, {0, 8, 40, 46}},
        {"mirrored: the size's magnitude", 30, -46, {0, 8, 24, 30}, {0, 8, 40, 46}},
        {"narrower than the left inset: only its left part", 30, 5, {0, 5, 21, 21}, {0, 5, 5, 5}},
        {"narrower than both insets: the right one's first columns", 30, 11, {0, 8, 24, 27}, {0, 8, 8, 11}},
        {"insets meeting: a middle of none", 14, 20, {0, 8, 8, 14}, {0, 8, 8, 14}},
        {"insets crossing: a negative middle, no division", 10, 20, {0, 8, 4, 10}, {0, 8, 8, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NineSliceGrid grid = NineSlice_Grid(slice, c.frameWidth, 4, c.width, 4);
        EXPECT_EQ(grid.srcX, c.src);
        EXPECT_EQ(grid.dstX, c.dst);
        for (float x : grid.dstX) EXPECT_TRUE(std::isfinite(x));
    }
}

TEST(NineSliceGrid, RowsFollowTheTopAndBottomInsets)
{
    CNineSliceData slice;
    slice.top = 2;
    slice.bottom = 3;
    const NineSliceGrid grid = NineSlice_Grid(slice, 4, 10, 4, -15);
    EXPECT_EQ(grid.srcY, (Bounds{0, 2, 7, 10}));
    EXPECT_EQ(grid.dstY, (Bounds{0, 2, 12, 15}));
    EXPECT_EQ(grid.srcX, (Bounds{0, 0, 4, 4}));
}

} // namespace
