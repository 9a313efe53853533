/*
 * Checks that the Base64 encoder and decoder agree, keep within their buffers and treat malformed
 * text predictably. Encode gives the encoder exactly the room it needs, while DecodeInto surrounds
 * the decoder's output with a known fill so that stray writes become visible. The encoder raises
 * when the destination is too small, but the decoder quietly drops what does not fit.
 */
#include "core/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Error.h"

namespace {

std::string Encode(const std::string& bytes)
{
    // Every group of up to three bytes becomes four characters, and one more place holds the
    // terminator. Four bytes make two groups, so 4 * 2 + 1 = 9.
    std::vector<char> text(4 * ((bytes.size() + 2) / 3) + 1);
    base64_encode(bytes.data(), int(bytes.size()), text.data(), int(text.size()));
    return text.data();
}

// Decodes into a destination of destSize bytes, pre-filled with '#' so that writes outside
// what the decoder should touch show up; the guard bytes past destSize must stay untouched.
std::string DecodeInto(const char* text, int destSize, bool addTerminator)
{
    const int guard = 8;
    std::string dest(size_t(destSize + guard), '#');
    base64_decode(text, dest.data(), destSize, addTerminator);
    // This is an EXPECT because a function that returns a value cannot use the ASSERT macros.
    EXPECT_EQ(dest.substr(size_t(destSize)), std::string(guard, '#')) << "wrote past the end";
    // The result has exactly destSize bytes, with any terminator and untouched fill included, so
    // callers can compare every position.
    return dest.substr(0, size_t(destSize));
}

} // namespace

TEST(Base64, EncodesAndPads)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"foobar", "Zm9vYmFy"},
        {"fooba", "Zm9vYmE="},
        {"\xFB\xFF\xBF"s, "+/+/"},
        {"\0\0\0\0"s, "AAAAAA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encode(c.bytes), c.text);
    }
}

TEST(Base64, TooSmallADestinationRaisesAndWritesNothing)
{
    // "abcd" needs 8 characters and the terminator.
    char dest[8];
    std::memset(dest, '#', sizeof dest);
    try {
        base64_encode("abcd", 4, dest, int(sizeof dest));
        FAIL() << "no error raised";
    } catch (const RuntimeError& error) {
        // The reported size of 8 leaves out the terminator, which is why a buffer of 8 is refused
        // although the two numbers match.
        EXPECT_STREQ(error.what(), "base64_encode:: error too small a buffer passed in to "
                                   "base64_encode, encoded size 8, buffer size 8\n");
    }
    EXPECT_EQ(std::string(dest, sizeof dest), std::string(8, '#'));

    // Even the empty encoding needs room for its terminator.
    EXPECT_THROW(base64_encode("", 0, nullptr, 0), RuntimeError);

    // A suppressed raise returns to the encoder, which must still write nothing.
    ErrorSuppressionScope suppressed;
    base64_encode("abcd", 4, dest, int(sizeof dest));
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(std::string(dest, sizeof dest), std::string(8, '#'));
}

TEST(Base64, RoundTripsEveryLength)
{
    // Lengths 0 to 64 pass through each remainder of division by three many times, so all padding
    // forms are covered.
    for (int length = 0; length <= 64; ++length) {
        SCOPED_TRACE(length);
        std::string bytes;
        // The step of 37 gives distinct bytes within a text, so swapped or repeated bytes would
        // show. Length 3 gives 3, 40 and 77.
        for (int i = 0; i < length; ++i) bytes += char((i * 37 + length) & 0xFF);
        const std::string text = Encode(bytes);
        ASSERT_EQ(text.size(), size_t(4 * ((length + 2) / 3)));
        ASSERT_EQ(base64_decoded_size(text.c_str()), length);
        // The destination has no spare byte here, while the next check adds exactly one for the
        // terminator.
        EXPECT_EQ(DecodeInto(text.c_str(), length, false), bytes);
        EXPECT_EQ(DecodeInto(text.c_str(), length + 1, true), bytes + '\0');
    }
}

// Padding is optional for the size. Two leftover characters carry one byte and three carry two,
// but a single one holds only 6 bits and counts for nothing: "TWFuTWF" gives 3 + 2 = 5.
TEST(Base64, DecodedSize)
{
    struct Case {
        const char* text;
        int size;
    };
    const Case cases[] = {
        {"", 0},  {"TQ==", 1}, {"TWE=", 2}, {"TWFu", 3},    {"TWFuTQ==", 4},
        {"T", 0}, {"TW", 1},   {"TWF", 2},  {"TWFuTWF", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64_decoded_size(c.text), c.size);
    }
}

TEST(Base64, DecodeStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case {
        const char* name;
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"space in the middle", "TWFu TWFu", "Man"}, {"space in a group", "TWF uTWFu", "Ma"},
        {"padding in the middle", "TQ==TWFu", "M"},  {"line break", "TWFu\nTWFu", "Man"},
        {"url-safe alphabet", "TWFu-_", "Man"},      {"unpadded tail", "TWFuTWE", "ManMa"},
        {"lone last character", "TWFuT", "Man"},     {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through c_str() cuts the result at the terminator, so the fill behind it is not
        // compared.
        EXPECT_EQ(DecodeInto(c.text, 16, true).c_str(), c.bytes);
    }
}

// When a terminator is asked for, it takes the last available place and data gives way to it. With
// room for 6, "ManMan" becomes "ManMa" and a zero.
TEST(Base64, DecodeDropsWhatDoesNotFit)
{
    struct Case {
        const char* name;
        int destSize;
        bool addTerminator;
        std::string written;
    };
    using namespace std::string_literals;
    // "TWFuTWFu" is "ManMan"; what is not written keeps the '#' fill.
    const Case cases[] = {
        {"three bytes, terminator", 3, true, "Ma\0"s},
        {"three bytes, no terminator", 3, false, "Man"},
        {"one byte, terminator", 1, true, "\0"s},
        {"nothing, terminator", 0, true, ""},
        {"nothing, no terminator", 0, false, ""},
        {"exact, no terminator", 6, false, "ManMan"},
        {"room for the terminator", 7, true, "ManMan\0"s},
        {"one short of the terminator", 6, true, "ManMa\0"s},
        {"spare room", 9, true, "ManMan\0##"s},
        {"spare room, no terminator", 8, false, "ManMan##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeInto("TWFuTWFu", c.destSize, c.addTerminator), c.written);
    }
}

TEST(Base64, EmptyTextWritesOnlyTheTerminator)
{
    // The explicit length is needed because the literal begins with a zero and would otherwise be
    // read as empty.
    EXPECT_EQ(DecodeInto("", 4, true), std::string("\0###", 4));
    EXPECT_EQ(DecodeInto("", 4, false), "####");
    // With size 0 nothing may be written, not even the requested terminator, so a null destination
    // has to be accepted.
    base64_decode("", nullptr, 0, true);
}
