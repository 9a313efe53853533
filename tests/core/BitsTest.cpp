/*
 * Checks that NextPowerOfTwo rounds up, keeps exact powers and zero, and returns zero on overflow,
 * and that the platform is little endian.
 */
#include "core/Bits.h"

#include <gtest/gtest.h>

TEST(Bits, NextPowerOfTwo)
{
    struct Case {
        uint32_t n;
        uint32_t expected;
    } cases[] = {
        {0, 0},           {1, 1}, {2, 2}, {3, 4}, {5, 8}, {4096, 4096}, {4097, 8192}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0}, // the next power does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected);
    }
}

TEST(Bits, PlatformIsLittleEndian)
{
    EXPECT_FALSE(IsBigEndianPlatform());
}
