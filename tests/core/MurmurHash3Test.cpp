/*
 * Checks the hash against fixed results, then checks that a key's address plays no part and that
 * the C-string form agrees with the general one. The fixed results pin the exact output, so an
 * edit that changes hashes fails here even if the new ones are just as well spread.
 */
#include "core/MurmurHash3.h"

#include <gtest/gtest.h>

#include <string>

TEST(MurmurHash3, PublishedValues)
{
    struct Case {
        const char* name;
        std::string key;
        uint32_t seed;
        uint32_t expected;
    };
    using namespace std::string_literals;
    // Keys containing zero bytes need the s suffix. Built from a plain literal, "\0\0" would
    // become an empty string and test the wrong length.
    const Case cases[] = {
        {"empty, seed 0", "", 0, 0},
        {"empty, seed 1", "", 1, 0x514E28B7u},
        {"empty, all-ones seed", "", 0xFFFFFFFFu, 0x81F16F39u},
        {"four zero bytes", "\0\0\0\0"s, 0, 0x2362F9DEu},
        {"four ones bytes", "\xFF\xFF\xFF\xFF"s, 0, 0x76293B50u},
        {"one block, little-endian", "\x21\x43\x65\x87"s, 0, 0xF55B516Bu},
        {"three-byte tail", "\x21\x43\x65"s, 0, 0x7E4A8634u},
        {"two-byte tail", "\x21\x43"s, 0, 0xA0F7B07Au},
        {"one-byte tail", "\x21"s, 0, 0x72661CF4u},
        {"one zero byte", "\0"s, 0, 0x514E28B7u},
        {"two zero bytes", "\0\0"s, 0, 0x30F4C306u},
        {"three zero bytes", "\0\0\0"s, 0, 0x85F0B427u},
        {"aaaa", "aaaa", 0x9747B28Cu, 0x5A97808Au},
        {"a", "a", 0x9747B28Cu, 0x7FA09EA6u},
        {"ab", "ab", 0x9747B28Cu, 0x74875592u},
        {"abc", "abc", 0x9747B28Cu, 0xC84A62DDu},
        {"abcd", "abcd", 0x9747B28Cu, 0xF0478627u},
        {"Hello, world!", "Hello, world!", 0x9747B28Cu, 0x24884CBAu},
        {"fox", "The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MurmurHash3_x86_32(c.key.data(), uint32_t(c.key.size()), c.seed), c.expected);
    }
}

TEST(MurmurHash3, UnalignedKeysHashAlike)
{
    // Blocks are loaded byte-wise; the key's address must not matter.
    const char buffer[] = "xThe quick brown fox";
    // The text is 19 bytes, four whole blocks and a three-byte tail, so both loading paths run
    // from the shifted address.
    const std::string copy(buffer + 1);
    EXPECT_EQ(MurmurHash3_x86_32(buffer + 1, 19, 7), MurmurHash3_x86_32(copy.data(), 19, 7));
}

TEST(MurmurHash3, HashCStringIsSeedZeroOverTheText)
{
    EXPECT_EQ(HashCString(""), 0u);
    EXPECT_EQ(HashCString("sprite_name"), HashCString(std::string("sprite_name").c_str()));
    EXPECT_EQ(HashCString("abc"), MurmurHash3_x86_32("abc", 3, 0));
    // The keys differ in their last byte, which falls in the tail.
    EXPECT_NE(HashCString("abc"), HashCString("abd"));
}
