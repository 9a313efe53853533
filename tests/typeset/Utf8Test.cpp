// The UTF-8 buffer codec and the scratch buffers: code points read, peeked and written through
// the kit's direct byte entries, answered by the script library's buffers.

#include "TypesetTestSupport.h"

#include <vector>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Utf8 = TypesetTest;

// Scratch buffer A holding bytes from offset 0, its cursor at 0.
Value BufferOf(const std::vector<int>& bytes)
{
    const Value buffer = TypesetTest::Run(twl_Script___typeset_get_buffer_a);
    // The scratch buffer is shared between calls, so the cursor may stand anywhere. The pokes
    // below write by offset and leave it at 0, and bytes past the given ones keep their old
    // contents.
    TypesetTest::Run(f_buffer_seek, buffer, Real(0), Real(0));
    for (size_t i = 0; i < bytes.size(); ++i)
        TypesetTest::Run(f_buffer_poke, buffer, Real(double(i)), Real(buffer_u8), Real(bytes[i]));
    return buffer;
}

// The bytes from offset 0 up to the cursor.
std::vector<int> Written(const Value& buffer)
{
    std::vector<int> bytes;
    // The cursor serves as the length, so this is right only after writes that began at offset 0,
    // as they do after BufferOf({}).
    const int32_t end = TypesetTest::Run(f_buffer_tell, buffer).ToInt32();
    for (int32_t i = 0; i < end; ++i)
        bytes.push_back(TypesetTest::Run(f_buffer_peek, buffer, Real(i), Real(buffer_u8)).ToInt32());
    return bytes;
}

TEST_F(Utf8, ReadingDecodesOneCodePointAndMovesPastItsBytes)
{
    struct Row {
        const char* name;
        std::vector<int> bytes;
        std::vector<std::string> codePoints; // read one after the other
        int endsAt;
    };
    // A lead byte gives its low bits and each following byte six more: 0xC3 0xA9 is 3 * 64 + 41 =
    // 233. Following bytes are masked, not checked, so 0x29 gives the same 41. A byte that cannot
    // lead a sequence, such as 0x80 or 0xFF, comes back as itself and takes one byte. Single bytes
    // are answered as int32, longer forms as int64.
    const Row rows[] = {
        {"ASCII", {0x41}, {"int32 65"}, 1},
        {"two bytes", {0xC3, 0xA9}, {"int64 233"}, 2},
        {"three bytes", {0xE2, 0x82, 0xAC}, {"int64 8364"}, 3},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, {"int64 128512"}, 4},
        {"a lone continuation byte, then the next", {0x80, 0x41}, {"int32 128", "int32 65"}, 2},
        {"a lone 0xFF", {0xFF, 0x42}, {"int32 255", "int32 66"}, 2},
        {"an over-long zero", {0xC0, 0x80}, {"int64 0"}, 2},
        {"a continuation not checked", {0xC3, 0x29}, {"int64 233"}, 2},
        {"the largest four-byte form", {0xF7, 0xBF, 0xBF, 0xBF}, {"int64 2097151"}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value buffer = BufferOf(row.bytes);
        std::vector<std::string> read;
        for (size_t i = 0; i < row.codePoints.size(); ++i)
            read.push_back(KindAndText(Run(twl_Script___typeset_buffer_read_unicode, buffer)));
        EXPECT_EQ(read, row.codePoints);
        // The end position shows how many bytes were consumed, which the value alone would not: an
        // over-long zero must take two.
        EXPECT_EQ(Run(f_buffer_tell, buffer).ToInt32(), row.endsAt);
    }
}

TEST_F(Utf8, PeekingDecodesAtAnOffsetAndLeavesTheCursor)
{
    const Value buffer = BufferOf({0x41, 0x42, 0x43, 0x44, 0x45, 0xE2, 0x82, 0xAC, 0x00});
    // The cursor is put at 2, away from both peeked offsets, so a peek that moved it would show in
    // the check below.
    Run(f_buffer_seek, buffer, Real(0), Real(2));
    EXPECT_EQ(KindAndText(Run(twl_Script___typeset_buffer_peek_unicode, buffer, Real(5))), "int64 8364");
    EXPECT_EQ(KindAndText(Run(twl_Script___typeset_buffer_peek_unicode, buffer, Real(8))), "int32 0")
        << "the terminating zero";
    EXPECT_EQ(Run(f_buffer_tell, buffer).ToInt32(), 2);
    // Past the end of the buffer a peek gives no value, which the masking refuses.
    const int32_t size = Run(f_buffer_get_size, buffer).ToInt32();
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___typeset_buffer_peek_unicode, buffer, Real(size)); }),
              "I64 argument is undefined");
}

TEST_F(Utf8, WritingEncodesTheStandardFormBackToBack)
{
    struct Row {
        const char* name;
        Value codePoint;
        std::vector<int> bytes;
    };
    // Four bytes carry 21 bits, so 0x1FFFFF is the last value with a form and 0x200000 writes
    // nothing and leaves the cursor at 0. A negative value takes the one-byte path: -1 leaves
    // 0xFF.
    const Row rows[] = {
        {"zero", Real(0), {0x00}},
        {"233", Real(233), {0xC3, 0xA9}},
        {"8364", Real(8364), {0xE2, 0x82, 0xAC}},
        {"128512", Int64(128512), {0xF0, 0x9F, 0x98, 0x80}},
        {"the largest", Real(0x1FFFFF), {0xF7, 0xBF, 0xBF, 0xBF}},
        {"beyond the four-byte form nothing", Real(0x200000), {}},
        {"a negative value's low byte", Real(-1), {0xFF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value buffer = BufferOf({});
        Run(twl_Script___typeset_buffer_write_unicode, buffer, row.codePoint);
        EXPECT_EQ(Written(buffer), row.bytes);
        // Whatever was written reads back unchanged.
        if (!row.bytes.empty() && row.codePoint >= Real(0)) {
            // Writing leaves the cursor behind the last byte, so it has to go back to 0 before the
            // read.
            Run(f_buffer_seek, buffer, Real(0), Real(0));
            EXPECT_TRUE(Run(twl_Script___typeset_buffer_read_unicode, buffer) == row.codePoint);
        }
    }
    const Value buffer = BufferOf({});
    for (double codePoint : {65.0, 233.0, 8364.0})
        Run(twl_Script___typeset_buffer_write_unicode, buffer, Real(codePoint));
    // One, two and three bytes follow each other without a gap or a terminating zero, six in all.
    EXPECT_EQ(Written(buffer), (std::vector<int>{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
}

TEST_F(Utf8, BuffersThatDoNotExistAndReadsPastTheEndRaise)
{
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_buffer_read_unicode, Real(999)); }), "Illegal Buffer Index 999");
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_buffer_peek_unicode, Real(999), Real(0)); }),
              "Illegal Buffer Index 999");
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_buffer_write_unicode, Real(999), Real(65)); }),
              "Illegal Buffer Index 999");
    const Value buffer = BufferOf({});
    const Value size = Run(f_buffer_get_size, buffer);
    // Seeking to the size itself is allowed; it is the read from there that raises, as no byte is
    // left.
    Run(f_buffer_seek, buffer, Real(0), size);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___typeset_buffer_read_unicode, buffer); }),
              "Attempting to read from outside the buffer, returning 0");
}

TEST_F(Utf8, TheScratchBuffersAreTwoAndGrow)
{
    const Value a = Run(twl_Script___typeset_get_buffer_a);
    // Asking again must give the same buffer, not a new one, while A and B must differ so that
    // both can be in use at once.
    EXPECT_TRUE(Run(twl_Script___typeset_get_buffer_a) == a);
    const Value b = Run(twl_Script___typeset_get_buffer_b);
    EXPECT_TRUE(Run(twl_Script___typeset_get_buffer_b) == b);
    EXPECT_FALSE(a == b);
    for (const Value* buffer : {&a, &b}) {
        // The size has to be checked before the loop, which makes the buffer grow. 2,000 one-byte
        // writes do not fit in 1,024 bytes, and a cursor at 2,000 shows that none was dropped.
        EXPECT_EQ(Run(f_buffer_get_size, *buffer).ToInt32(), 1024);
        Run(f_buffer_seek, *buffer, Real(0), Real(0));
        for (int i = 0; i < 2000; ++i) Run(twl_Script___typeset_buffer_write_unicode, *buffer, Real(65));
        EXPECT_GT(Run(f_buffer_get_size, *buffer).ToInt32(), 1024);
        EXPECT_EQ(Run(f_buffer_tell, *buffer).ToInt32(), 2000);
    }
    EXPECT_EQ(NewLines(), Lines{});
}

} // namespace
