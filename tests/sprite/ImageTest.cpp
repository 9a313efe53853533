/*
 * Checks Image_Halve on RGBA bytes: the truncated two-by-two averages, and that writing over the
 * source gives the same result as a separate buffer.
 */
#include "sprite/Image.h"

#include <gtest/gtest.h>

#include "ImageTestSupport.h"

namespace {

TEST(Image, HalveAveragesTwoByTwoSquares)
{
    // 4 x 2 source, one channel varied per pixel; the other channels are constant.
    Bytes source;
    const uint8_t reds[8] = {0, 3, 10, 20, 1, 2, 30, 41};
    for (uint8_t red : reds) source.insert(source.end(), {red, 100, 200, 255});
    Bytes halved(8);
    Image_Halve(2, 1, halved.data(), 4, 2, source.data());
    // (0 + 3 + 1 + 2) / 4 = 1.5 truncates to 1; (10 + 20 + 30 + 41) / 4 = 25.25 to 25.
    EXPECT_EQ(halved, Bytes({1, 100, 200, 255, 25, 100, 200, 255}));
}

TEST(Image, HalveInPlaceMatchesASeparateBuffer)
{
    struct Case {
        int width, height;
    };
    // Odd sizes round down: 7 x 5 becomes 3 x 2.
    const Case cases[] = {{8, 8}, {7, 5}, {2, 9}, {33, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Bytes image = TestImage_Pattern(c.width, c.height, 77);
        Bytes separate(size_t(c.width / 2) * size_t(c.height / 2) * 4);
        Image_Halve(c.width / 2, c.height / 2, separate.data(), c.width, c.height, image.data());
        // Runs second because it overwrites the source that the separate halving reads.
        Image_Halve(c.width / 2, c.height / 2, image.data(), c.width, c.height, image.data());
        // Only the front of the buffer holds the result: for 7 x 5, 24 of 140 bytes.
        EXPECT_EQ(Bytes(image.begin(), image.begin() + ptrdiff_t(separate.size())), separate);
    }
}

} // namespace
