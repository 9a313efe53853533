// The UTF-8 helpers: the lead-byte rule in both directions, the comparisons, the backwards
// search, and sequences cut short by the end of the text.

#include "lib/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

TEST(Utf8, DecodesByTheLeadByteAlone)
{
    struct Case {
        std::string bytes;
        uint32_t codePoint;
        size_t width;
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", 0, 2},          // overlong NUL
        {"\x80\x41", 0x01, 2},       // a stray continuation byte leads a two-byte sequence
        {"\xA0\x80\x80", 0, 3},      // 0xA0-0xBF lead three bytes
        {"\xF8\x80\x80", 0x8000, 3}, // 0xF8 and up also lead three
        {"\xC3", 0xC0, 1},           // cut by the terminator: the missing bits are zero
        {"\xF0\x9F", 0x1F000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const char* cursor = c.bytes.c_str();
        EXPECT_EQ(utf8_extract_char(&cursor), c.codePoint);
        EXPECT_EQ(size_t(cursor - c.bytes.c_str()), c.width);
    }
    const char* end = "";
    EXPECT_EQ(utf8_extract_char(&end), 0u);
    EXPECT_EQ(*end, '\0');
}

TEST(Utf8, EncodesInOneToFourBytes)
{
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x7FFFFFFF, "\xF7\xBF\xBF\xBF"}, // only bits 18-20 reach the lead byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        std::string out;
        Utf8_Append(out, c.codePoint);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Utf8, CountsSkipsAndStepsBack)
{
    const char* text = "h\xC3\xA9llo";
    EXPECT_EQ(utf8_strlen(text), 5);
    EXPECT_EQ(utf8_strlen(""), 0);
    EXPECT_STREQ(Utf8_Skip(text, 2), "llo");
    EXPECT_STREQ(Utf8_Skip(text, 99), "");
    EXPECT_EQ(Utf8_Previous(text, text + 3), text + 1);
    EXPECT_EQ(Utf8_Previous(text, text), text);
    EXPECT_EQ(Utf8_Previous(text, text + 1), text);
}

TEST(Utf8, Comparisons)
{
    EXPECT_EQ(utf8_strncmp("abc", "abd", 2), 0);
    EXPECT_LT(utf8_strncmp("abc", "abd", 3), 0);
    EXPECT_EQ(utf8_strncmp("x", "y", 0), 0);
    EXPECT_EQ(utf8_strncmp("ab", "abc", 3), -'c');
    EXPECT_EQ(utf8_strncmp("\xC3\xA9", "e", 1), 0xE9 - 'e');
    EXPECT_EQ(utf8_stricmp("Hello", "hELLO"), 0);
    EXPECT_EQ(utf8_stricmp("A", "b"), 'A' - 'b');       // the difference of the unfolded code points
    EXPECT_NE(utf8_stricmp("\xC3\x80", "\xC3\xA0"), 0); // only ASCII folds
}

TEST(Utf8, FindLastOfScansBackByCharacter)
{
    const char* path = "a/b\\c\xC3\xA9.txt";
    EXPECT_EQ(utf8_FindLastOf(path, '\\', '/'), path + 3);
    EXPECT_EQ(utf8_FindLastOf(path, '.', '.'), path + 7);
    EXPECT_EQ(utf8_FindLastOf("abc", '/', '\\'), nullptr);
    EXPECT_EQ(utf8_FindLastOf("", '/', '\\'), nullptr);
}

TEST(Utf8, ReplaceAndDelete)
{
    EXPECT_EQ(utf8_replace("aaa", "aa", "b", true), "ba");
    EXPECT_EQ(utf8_replace("abab", "b", "", false), "aab");
    EXPECT_EQ(utf8_replace("abc", "", "x", true), "abc");
    std::string text = "h\xC3\xA9llo";
    utf8_delete(text, 2, 2);
    EXPECT_EQ(text, "hlo");
    utf8_delete(text, 4, 1);
    EXPECT_EQ(text, "hlo");
}

TEST(Utf8, SkippingAndRunningMatchAWalkByCharacterAroundTheWordBlocks)
{
    // Plain ASCII is passed a block of words at a time, then a word, then a character; an
    // accented letter or a zero byte anywhere in a text of any length must stop each of those
    // where a walk character by character stops.
    auto walk = [](const char* p, const char* end, int64_t count) {
        while (count > 0 && p < end && *p != 0) {
            const char* next = p;
            utf8_extract_char(&next);
            p = next;
            --count;
        }
        return p;
    };
    for (size_t length = 0; length <= 80; ++length) {
        for (size_t special = 0; special <= length; ++special) {
            for (const char* odd : {"\xC3\xA9", "\0"}) {
                std::string text(length, 'a');
                if (special < length) text.replace(special, 1, odd, odd[0] ? 2 : 1);
                const char* begin = text.c_str();
                const char* end = begin + text.size();
                for (int64_t count : {0, 1, 7, 8, 31, 32, 33, 40, 64, 100}) {
                    ASSERT_EQ(Utf8_SkipKnown(begin, end, count), walk(begin, end, count))
                        << "length " << length << ", odd byte at " << special << ", count " << count;
                    ASSERT_EQ(Utf8_RunKnown(begin, end, count), walk(begin, end, count))
                        << "length " << length << ", odd byte at " << special << ", count " << count;
                }
            }
        }
    }
}

// Text of one- and two-byte characters is passed a word at a time. Texts pieced together from
// characters of every width and from malformed pieces (stray continuation bytes, a lead cut
// short, a two-byte sequence of 0, bytes that are no lead, a zero byte) must stop skipping and
// running where a walk by character does, for every count.
TEST(Utf8, SkippingAndRunningMatchAWalkByCharacterOnMixedAndMalformedText)
{
    auto walk = [](const char* p, const char* end, int64_t count, bool stopAtZero) {
        while (count > 0 && p < end && *p != 0) {
            const char* next = p;
            if (utf8_extract_char(&next) == 0 && stopAtZero) break;
            p = next;
            --count;
        }
        return p;
    };
    const std::string pieces[] = {"a",        "a",        "Z",    "\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80", "\x80", "\xC3",     "\xC0\x80", "\xFF",   std::string(1, '\0')};
    std::mt19937 random(86);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = random() % 90;
        // Mostly the two shapes the words pass, so that words of them occur; now and then another piece.
        const size_t oddOneIn = 1 + random() % 40;
        while (text.size() < length) {
            const size_t piece = random() % oddOneIn == 0 ? random() % std::size(pieces) : random() % 6;
            text += pieces[piece];
        }
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        for (int64_t count : {0, 1, 3, 7, 8, 9, 15, 16, 31, 40, 64, 100}) {
            ASSERT_EQ(Utf8_SkipKnown(begin, end, count), walk(begin, end, count, false))
                << "round " << round << ", count " << count;
            ASSERT_EQ(Utf8_RunKnown(begin, end, count), walk(begin, end, count, true))
                << "round " << round << ", count " << count;
        }
    }
}
