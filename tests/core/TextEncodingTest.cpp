/*
 * Checks that WideToNarrow cuts each 16-bit unit to its low byte, so U+20AC comes out as 0xAC, and
 * that null gives an empty string like empty text.
 */
#include "core/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, WideToNarrowKeepsTheLowByte)
{
    struct Case {
        const char* name;
        const char16_t* wide;
        std::string expected;
    } cases[] = {
        {"ASCII", u"Hello", "Hello"},
        {"Latin-1 stays one byte", u"caf\u00e9", "caf\xe9"},
        {"beyond Latin-1 is cut, not encoded", u"\u20ac", "\xac"},
        {"empty", u"", ""},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToNarrow(c.wide), c.expected);
    }
}
