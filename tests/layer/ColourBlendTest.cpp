// The colour helpers the drawing built-ins share with the cameras' module.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "layer/ColourBlend.h"

namespace {

// Tables of inputs and expected values pin down the two conversions behind colour blending: a
// float alpha to a byte, and a per-channel mix of two colours. The alpha conversion truncates
// while the mix rounds to nearest even, so the same 127.5 becomes 127 in one and 128 in the other.
TEST(ColourBlend, AlphaToByteClampsScalesAndTruncates)
{
    struct Case {
        float alpha;
        uint8_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.999 x 255 is 254.745 and gives 254, so only an alpha of 1 or more reaches 255. NaN fails
    // every comparison and must still come out as 0.
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 127}, Case{0.999f, 254}, Case{-3.0f, 0},
                          Case{7.0f, 255}, Case{inf, 255}, Case{-inf, 0}, Case{nan, 0}}) {
        SCOPED_TRACE(c.alpha);
        EXPECT_EQ(AlphaToByte(c.alpha), c.expected);
    }
}

TEST(ColourBlend, ColourLerpRoundsEachChannelToNearestEven)
{
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // The last case has unequal top bytes, and its result shows that they are dropped.
    for (const Case& c : {Case{0x000000, 0xFFFFFF, 0.0f, 0x000000}, Case{0x000000, 0xFFFFFF, 1.0f, 0xFFFFFF},
                          Case{0x0000FF, 0xFF0000, 0.5f, 0x800080}, // 127.5 rounds to 128
                          Case{0x000001, 0x000000, 0.5f, 0x000000}, // 0.5 rounds to 0
                          Case{0x000003, 0x000000, 0.5f, 0x000002}, // 1.5 rounds to 2
                          Case{0xFF102030, 0x00102030, 0.25f, 0x102030}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ColourLerp(c.a, c.b, c.t), c.expected);
    }
}

TEST(ColourBlend, ColourLerpTakesANaNAmountAsZeroAndAHugeOneWithoutOverflow)
{
    EXPECT_EQ(ColourLerp(0x123456, 0xFFFFFF, std::nanf("")), 0x123456u);
    // Far outside [0, 1] the channels are held, not converted out of range (clean under UBSan).
    ColourLerp(0x000000, 0xFFFFFF, 1e30f);
    ColourLerp(0x000000, 0xFFFFFF, -1e30f);
}

TEST(ColourBlend, ColourWithAlphaPutsTheAlphaAboveTheColour)
{
    // The 0xAB already in the top byte is replaced, not combined with the new alpha.
    EXPECT_EQ(ColourWithAlpha(0xAB123456, 0x7F), 0x7F123456u);
    EXPECT_EQ(ColourWithAlpha(0xFFFFFF, 0), 0x00FFFFFFu);
}

} // namespace
