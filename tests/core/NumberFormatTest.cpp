/*
 * Checks the conversion of a double to its shortest decimal text from three sides: the exact text
 * and layout, the buffer size it demands, and whether the text parses back to the same bits. The
 * formatter takes a buffer, a pointer to the value and the buffer size, and returns a pointer to
 * the terminator, or null when the size is too small. The tables drive one loop per test, with a
 * trace naming the failing row.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct FormatCase {
    double value;
    const char* text;
};

} // namespace

TEST(NumberFormat, WritesShortestTextInScriptLayout)
{
    const FormatCase cases[] = {
        {123.456, "123.456"},
        {0.1, "0.1"},
        {100, "100"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"}, // two digits allow decpt 22 in plain form
        {1.5e22, "1.5e+22"},
        {0.000001, "0.000001"},
        {0.0000001, "1e-7"},
        {0.00000015, "1.5e-7"},
        {0.0000015, "0.0000015"},
        {std::ldexp(1.0, -1074), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-2.5, "-2.5"},
        {-1e-7, "-1e-7"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[256];
        char* end = Double_FormatShortest(buffer, &c.value, sizeof buffer);
        // An assert, because a null result would leave the buffer uninitialised for the string
        // comparison that follows.
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(end, buffer + std::strlen(c.text));
    }
}

TEST(NumberFormat, RefusesBuffersTooSmall)
{
    struct SizeCase {
        const char* name;
        double value;
        size_t size;
        bool fits;
    };
    // The demand depends on the value: "-Infinity" is 9 characters plus a terminator, so 10 bytes,
    // and 1e20 prints 21 digits, so 22. With 17 digits 23 bytes are demanded, although
    // "0.30000000000000004" itself fills only 20.
    const SizeCase cases[] = {
        {"below the minimum even for NaN", std::numeric_limits<double>::quiet_NaN(), 9, false},
        {"minimum size takes -Infinity", -std::numeric_limits<double>::infinity(), 10, true},
        {"17 digits need 23 bytes", 0.1 + 0.2, 22, false},
        {"17 digits in 23 bytes", 0.1 + 0.2, 23, true},
        {"digits fit but plain zeros do not", 1e20, 21, false},
        {"plain zeros and terminator", 1e20, 22, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        char* end = Double_FormatShortest(buffer, &c.value, c.size);
        EXPECT_EQ(end != nullptr, c.fits);
        if (end != nullptr) {
            EXPECT_LT(size_t(end - buffer), c.size);
        }
    }
}

TEST(NumberFormat, TextReadsBackToTheSameDouble)
{
    // Edge values: the smallest subnormal, the smallest normal, and 2^53 + 1, which no double can
    // hold, so the literal is already rounded to a neighbour.
    const double values[] = {0.1 + 0.2,
                             5e-324,
                             2.2250738585072014e-308,
                             9007199254740993.0,
                             123456789012345680.0,
                             1e-6,
                             9.999999999999999e20,
                             1e23};
    for (double value : values) {
        char buffer[256];
        ASSERT_NE(Double_FormatShortest(buffer, &value, sizeof buffer), nullptr);
        SCOPED_TRACE(buffer);
        EXPECT_EQ(std::strtod(buffer, nullptr), value);
    }
}
