#include "core/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CRC32, TableIsTheReflectedTableOfEDB88320)
{
    CRC32_InitTable();
    const uint32_t* table = CRC32_Table();
    ASSERT_NE(table, nullptr);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        ASSERT_EQ(table[i], c) << "entry " << i;
    }
}

TEST(CRC32, KnownValues)
{
    struct Case {
        const char* name;
        const char* text;
        uint32_t expected;
    };
    // Each is the bitwise complement of the usual CRC-32 of the text.
    const Case cases[] = {
        {"abc", "abc", 0xCADBBE3Du},
        {"check string", "123456789", ~0xCBF43926u},
        {"fox", "The quick brown fox jumps over the lazy dog", ~0x414FA339u},
        {"one byte", "a", ~0xE8B7BE43u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRC32_String(c.text), c.expected);
        EXPECT_EQ(CRC32_Buffer(c.text, int(std::strlen(c.text))), c.expected);
    }
}

TEST(CRC32, NothingToHashGivesAllOnes)
{
    const char bytes[] = "xyz";
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer(bytes, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer(bytes, -1), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer(nullptr, 0), 0xFFFFFFFFu);
}

TEST(CRC32, BinaryBytesAreHashedPastZeros)
{
    const unsigned char bytes[] = {0, 0, 0, 0};
    // The usual CRC-32 of four zero bytes is 0x2144DF1C.
    EXPECT_EQ(CRC32_Buffer(bytes, 4), ~0x2144DF1Cu);
}

TEST(CRC32, AStringHashesAsItsBytesWhateverItsLength)
{
    // Short texts and long ones take different roads; both must give the buffer's hash, the
    // bytes above 0x7F included.
    char text[81];
    for (int length = 1; length <= 80; ++length) {
        for (int i = 0; i < length; ++i) text[i] = char(1 + (i * 37 + length * 11) % 255);
        text[length] = '\0';
        ASSERT_EQ(CRC32_String(text), CRC32_Buffer(text, length)) << "length " << length;
    }
}
