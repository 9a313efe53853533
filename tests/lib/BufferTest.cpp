// Byte buffers: element writes and reads with alignment, growth and wrapping, seeks, peeks and
// pokes, resizing, the raw byte helpers and span copies, half precision, and the fast kind.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "BufferTestSupport.h"
#include "lib/Buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Write returns 0 on success, -2 when the element does not fit and -1 for an unknown data type.
// The failing rows also check that bytes, cursor and used size stay as they were.
TEST(BufferWrite, AlignmentGrowthAndWrapCases)
{
    struct Case {
        const char* name;
        int32_t size;
        int32_t kind;
        int32_t alignment;
        // Runs on a fresh buffer and may make its own checks midway. The fields below describe the
        // state after the last step.
        std::function<void(Buffer_Standard&)> steps;
        // The whole block, including bytes that no write has touched.
        Bytes bytes;
        int32_t cursor;
        int32_t usedSize;
    };
    // A string is written with its terminator and a text without. So "abcdef" is 7 bytes: in a
    // wrap buffer of 4 it first fills a, b, c, d, and then e, f and the zero overwrite the first
    // three, leaving d.
    const Case cases[] = {
        {"grow 1 align 4: u8 then u32 grows 1, 2, 4, 8",
         1,
         BUFFER_GROW,
         4,
         [](Buffer_Standard& b) {
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(7).get()), 0);
             EXPECT_EQ(b.m_cursor, 1);
             // Cursor 1 is aligned up to 4, so the element ends at 8 and the size doubles from 1
             // until it gets there. Bytes 1 to 3 are the gap, and the number is stored low byte
             // first.
             EXPECT_EQ(b.Write(BUFFER_U32, Value::Real(0x11223344).get()), 0);
         },
         {7, 0, 0, 0, 0x44, 0x33, 0x22, 0x11},
         8,
         8},
        {"grow 0: a u16 makes 4 bytes",
         0,
         BUFFER_GROW,
         1,
         [](Buffer_Standard& b) { EXPECT_EQ(b.Write(BUFFER_U16, Value::Real(0xBEEF).get()), 0); },
         {0xEF, 0xBE, 0, 0},
         2,
         2},
        {"grow 0: five u8 make 4 then 8",
         0,
         BUFFER_GROW,
         1,
         [](Buffer_Standard& b) {
             for (int i = 1; i <= 5; ++i) {
                 EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(i).get()), 0);
                 // Size 0 cannot grow by doubling, so the first write makes 4 bytes. The fifth
                 // write doubles that to 8.
                 EXPECT_EQ(b.m_size, i <= 4 ? 4 : 8);
             }
         },
         {1, 2, 3, 4, 5, 0, 0, 0},
         5,
         5},
        {"fixed 3: a u32 does not fit and changes nothing",
         3,
         BUFFER_FIXED,
         1,
         [](Buffer_Standard& b) { EXPECT_EQ(b.Write(BUFFER_U32, Value::Real(1).get()), -2); },
         {0, 0, 0},
         0,
         0},
        // A write that runs round raises the used size to where its cursor ends, no further.
        {"wrap 4 align 1: a 7-byte string runs round",
         4,
         BUFFER_WRAP,
         1,
         [](Buffer_Standard& b) { EXPECT_EQ(b.Write(BUFFER_STRING, Value::String("abcdef").get()), 0); },
         {'e', 'f', 0, 'd'},
         3,
         3},
        {"wrap 6 align 4: a u32 at 4 takes 4, 5, 0, 1; the next write stays at 2",
         6,
         BUFFER_WRAP,
         4,
         [](Buffer_Standard& b) {
             b.Seek(0, 4);
             // Bytes 1 and 2 go to 4 and 5, then 3 and 4 go to 0 and 1.
             EXPECT_EQ(b.Write(BUFFER_U32, Value::Real(0x04030201).get()), 0);
             EXPECT_EQ(b.m_cursor, 2);
             // Alignment follows the position in the endless stream and not the cursor alone. One
             // lap of 6 leaves a phase of 6 mod 4 = 2, so cursor 2 counts as stream position 8.
             // That is already aligned, and the next byte goes to 2 instead of skipping to 4.
             EXPECT_EQ(b.m_wrapPhase, 2);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(9).get()), 0);
         },
         {3, 4, 9, 0, 1, 2},
         3,
         3},
        {"wrap 8 align 1: a write ending at the end leaves the cursor at 0 and the used size",
         8,
         BUFFER_WRAP,
         1,
         [](Buffer_Standard& b) {
             EXPECT_EQ(b.Write(BUFFER_U32, Value::Real(1).get()), 0);
             EXPECT_EQ(b.m_usedSize, 4);
             // This write fills bytes 4 to 7, and its cursor comes round to 0. The used size
             // follows the cursor, so it stays at 4 and does not become 8.
             EXPECT_EQ(b.Write(BUFFER_U32, Value::Real(2).get()), 0);
             EXPECT_EQ(b.m_cursor, 0);
             EXPECT_EQ(b.Write(BUFFER_U16, Value::Real(3).get()), 0);
         },
         {3, 0, 0, 0, 2, 0, 0, 0},
         2,
         4},
        {"grow 1 align 1: two texts end at 4",
         1,
         BUFFER_GROW,
         1,
         [](Buffer_Standard& b) {
             // Without terminators the two texts join up, and the block doubles from 1 to 2 and
             // then to 4.
             EXPECT_EQ(b.Write(BUFFER_TEXT, Value::String("ab").get()), 0);
             EXPECT_EQ(b.Write(BUFFER_TEXT, Value::String("cd").get()), 0);
         },
         {'a', 'b', 'c', 'd'},
         4,
         4},
        {"align 4: a u8 at cursor 1 lands at 4",
         8,
         BUFFER_FIXED,
         4,
         [](Buffer_Standard& b) {
             // The write moves from 1 to the next multiple of 4, so the cursor and the used size
             // both end at 5.
             b.Seek(0, 1);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(5).get()), 0);
         },
         {0, 0, 0, 0, 5, 0, 0, 0},
         5,
         5},
        // One byte from a real goes straight into the block; the cases at its edges.
        {"fixed 4: u8 of reals out of a byte's range, fractions, NaN and a huge real keep the low byte",
         6,
         BUFFER_FIXED,
         1,
         [](Buffer_Standard& b) {
             // Reals are cut toward zero and then keep their low byte: 300 - 256 = 44, -7.9
             // becomes -7 and so 249, 4294967298 is 2^32 + 2 and so 2. NaN gives 0.
             for (double d : {300.0, -1.0, 7.9, -7.9, std::nan(""), 4294967298.0})
                 EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(d).get()), 0);
         },
         {44, 255, 7, 249, 0, 2},
         6,
         6},
        {"fixed 2: u8 past the end writes nothing; a write before the used size keeps it",
         2,
         BUFFER_FIXED,
         1,
         [](Buffer_Standard& b) {
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(1).get()), 0);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(2).get()), 0);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(3).get()), -2);
             // Writing again at the start leaves the cursor at 1, while the used size keeps its
             // high mark of 2.
             b.Seek(0, 0);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(9).get()), 0);
         },
         {9, 2},
         1,
         2},
        {"u8 of an int64 and of a bool keep their low byte",
         2,
         BUFFER_FIXED,
         1,
         [](Buffer_Standard& b) {
             // 258 is 0x102, so the byte stored is 2.
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Int64(258).get()), 0);
             EXPECT_EQ(b.Write(BUFFER_U8, Value::Bool(1).get()), 0);
         },
         {2, 1},
         2,
         2},
        {"wrap 2: u8 runs round to the start",
         2,
         BUFFER_WRAP,
         1,
         [](Buffer_Standard& b) {
             // The second write ends at the block's end and brings the cursor to 0 without raising
             // the used size. The third then overwrites the first byte, and both finish at 1.
             for (int i = 1; i <= 3; ++i) EXPECT_EQ(b.Write(BUFFER_U8, Value::Real(i).get()), 0);
         },
         {3, 2},
         1,
         1},
        {"an unknown data type writes nothing",
         4,
         BUFFER_FIXED,
         1,
         [](Buffer_Standard& b) { EXPECT_EQ(b.Write(14, Value::Real(5).get()), -1); },
         {0, 0, 0, 0},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(c.size, c.kind, c.alignment);
        c.steps(buffer);
        EXPECT_EQ(BytesOf(buffer), c.bytes);
        EXPECT_EQ(buffer.m_cursor, c.cursor);
        EXPECT_EQ(buffer.m_usedSize, c.usedSize);
    }
}

TEST(BufferRead, TextRunsToTheEndAndLeavesTheCursorPastIt)
{
    Buffer_Standard buffer(1, BUFFER_GROW, 1);
    buffer.Write(BUFFER_TEXT, Value::String("ab").get());
    buffer.Write(BUFFER_TEXT, Value::String("cd").get());
    buffer.Seek(0, 0);
    Value text;
    EXPECT_EQ(buffer.Read(BUFFER_TEXT, text.get()), 0);
    EXPECT_EQ(text.Text(), "abcd");
    // The cursor moves on by one more than the four bytes read, as if a terminator had followed
    // them.
    EXPECT_EQ(buffer.m_cursor, 5);
}

TEST(BufferRead, KindsAndValuesOfEachDataType)
{
    struct Case {
        const char* name;
        int dataType;
        Bytes bytes;
        RValueKind kind;
        // Held as a double so that one column serves all result kinds. Each value listed is exact
        // in a double.
        double number;
    };
    // A u32 comes back as a 64-bit integer because 4294967295 does not fit in 32 signed bits. A
    // bool read returns the stored byte, so 2 stays 2.
    const Case cases[] = {
        {"u8", BUFFER_U8, {0xFF}, VALUE_INT32, 255},
        {"s8", BUFFER_S8, {0xFF}, VALUE_INT32, -1},
        {"u16", BUFFER_U16, {0xFF, 0xFF}, VALUE_INT32, 65535},
        {"s16", BUFFER_S16, {0x00, 0x80}, VALUE_INT32, -32768},
        {"u32 of all ones", BUFFER_U32, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
        {"s32 of all ones", BUFFER_S32, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -1},
        {"f16 of 1.0", BUFFER_F16, {0x00, 0x3C}, VALUE_REAL, 1.0},
        {"f32 of 1.5", BUFFER_F32, {0x00, 0x00, 0xC0, 0x3F}, VALUE_REAL, 1.5},
        {"f64 of -2", BUFFER_F64, {0, 0, 0, 0, 0, 0, 0, 0xC0}, VALUE_REAL, -2.0},
        {"bool byte 2", BUFFER_BOOL, {2}, VALUE_INT32, 2},
        {"u64", BUFFER_U64, {1, 0, 0, 0, 1, 0, 0, 0}, VALUE_INT64, 4294967297.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(int32_t(c.bytes.size()), BUFFER_FIXED, 1);
        // The bytes go straight into the block, so Read is tested without relying on Write. The
        // used size is still 0, which shows that reading is bounded by the block size.
        std::copy(c.bytes.begin(), c.bytes.end(), buffer.m_data);
        Value v;
        ASSERT_EQ(buffer.Read(c.dataType, v.get()), 0);
        EXPECT_EQ(v.Kind(), c.kind);
        // The number sits in a different member for each kind, so the expected kind decides which
        // one is read.
        double got = c.kind == VALUE_INT32 ? v.get()->v32 : c.kind == VALUE_INT64 ? double(v.get()->v64) : v.Real();
        EXPECT_EQ(got, c.number);
        EXPECT_EQ(buffer.m_cursor, int32_t(c.bytes.size()));
    }
}

TEST(BufferRead, EveryDataTypeRoundTrips)
{
    // The loop relies on the data type constants being consecutive from u8 to text.
    for (int dataType = BUFFER_U8; dataType <= BUFFER_TEXT; ++dataType) {
        SCOPED_TRACE(dataType);
        // Alignment 8 puts the second element at offset 8, behind a single byte. The round trip
        // works only if Read skips the same gap as Write.
        Buffer_Standard buffer(0, BUFFER_GROW, 8);
        // 100 is exact in every remaining numeric type, from s8 to f16. The -5 for u64 checks that
        // the sign survives as 64 raw bits.
        Value written = dataType == BUFFER_STRING || dataType == BUFFER_TEXT ? Value::String("hi")
                        : dataType == BUFFER_BOOL                            ? Value::Real(1)
                        : dataType == BUFFER_U64                             ? Value::Int64(-5)
                                                                             : Value::Real(100);
        ASSERT_EQ(buffer.Write(BUFFER_U8, Value::Real(1).get()), 0);
        ASSERT_EQ(buffer.Write(dataType, written.get()), 0);
        buffer.Seek(0, 0);
        Value skipped, read;
        ASSERT_EQ(buffer.Read(BUFFER_U8, skipped.get()), 0);
        ASSERT_EQ(buffer.Read(dataType, read.get()), 0);
        // The branches follow the kind that was read, since several data types share one. A u32,
        // for example, also arrives as a 64-bit integer, but with the value 100.
        if (written.Kind() == VALUE_STRING)
            EXPECT_EQ(read.Text(), "hi");
        else if (read.Kind() == VALUE_INT64)
            EXPECT_EQ(read.get()->v64, written.Kind() == VALUE_INT64 ? -5 : 100);
        else if (read.Kind() == VALUE_INT32)
            EXPECT_EQ(read.get()->v32, written.Kind() == VALUE_REAL && dataType != BUFFER_BOOL ? 100 : 1);
        else
            EXPECT_EQ(read.Real(), 100.0);
    }
}

TEST(BufferRead, PastTheEndGivesMinusThree)
{
    Buffer_Standard fixed(3, BUFFER_FIXED, 1);
    Value v;
    // Failure shows twice: the call returns -1 and the value becomes the real -3.
    EXPECT_EQ(fixed.Read(BUFFER_U32, v.get()), -1);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.Real(), -3.0);
    fixed.Seek(0, 3);
    EXPECT_EQ(fixed.Read(BUFFER_U8, v.get()), -1);
    EXPECT_EQ(v.Real(), -3.0);
    fixed.Seek(0, 0);
    // An unknown data type also returns -1 but leaves 0 in the value, so the value tells the two
    // failures apart.
    EXPECT_EQ(fixed.Read(99, v.get()), -1);
    EXPECT_EQ(v.Real(), 0.0);
}

TEST(BufferSeek, BasesAndLimits)
{
    struct Case {
        const char* name;
        int32_t start;
        int base;
        int32_t offset;
        int32_t cursor;
    };
    // Base 0 counts from the start, 1 from the cursor and 2 back from the end, so offset 2 on 10
    // bytes gives 8. From the end the result is held between 0 and 10, but from the start a cursor
    // past the end is kept as it is. An unknown base leaves the cursor alone.
    const Case cases[] = {
        {"from the end 2", 0, 2, 2, 8},
        {"from the end -5", 0, 2, -5, 10},
        {"from the end 20", 0, 2, 20, 0},
        {"from the start, negative", 4, 0, -3, 0},
        {"from the start, past the end", 4, 0, 50, 50},
        {"relative, below 0", 4, 1, -9, 0},
        {"relative, held at the 32-bit limit", INT32_MAX - 2, 1, 100, INT32_MAX},
        {"unknown base", 4, 3, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(10, BUFFER_FIXED, 1);
        // Set directly, so the start does not depend on the function under test.
        buffer.m_cursor = c.start;
        EXPECT_EQ(buffer.Seek(c.base, c.offset), c.cursor);
        EXPECT_EQ(buffer.m_cursor, c.cursor);
    }
}

TEST(BufferSeek, RelativeOnAWrapBufferKeepsTheStreamPhase)
{
    Buffer_Standard buffer(6, BUFFER_WRAP, 4);
    // 0 + 8 is one lap of 6 and 2 more.
    EXPECT_EQ(buffer.Seek(1, 8), 2);
    EXPECT_EQ(buffer.m_wrapPhase, 2); // passed the end once: 6 mod 4
    // 2 - 4 goes back over the start to 4, which undoes the lap and its phase.
    EXPECT_EQ(buffer.Seek(1, -4), 4);
    EXPECT_EQ(buffer.m_wrapPhase, 0);
    // 4 + 6001 = 6005, which is 1000 laps and 5 more.
    EXPECT_EQ(buffer.Seek(1, 6 * 1000 + 1), 5);
    EXPECT_EQ(buffer.m_wrapPhase, 0); // 1000 laps of 6 bytes: 6000 mod 4 = 0
}

// A seek near 2^31 followed by a write or read must stay inside the block for every kind.
TEST(BufferLimits, CursorNearTheThirtyTwoBitLimit)
{
    for (int32_t kind : {BUFFER_FIXED, BUFFER_GROW, BUFFER_VBUFFER}) {
        SCOPED_TRACE(kind);
        Buffer_Standard buffer(16, kind, 8);
        // Aligning this cursor to 8 gives 2^31, which no longer fits a signed 32-bit integer. The
        // sum must not turn negative and pass for a position inside the block.
        buffer.Seek(0, INT32_MAX - 1);
        EXPECT_EQ(buffer.Write(BUFFER_U32, Value::Real(1).get()), -2);
        // Even the grow kind refuses here instead of trying to reach the cursor.
        EXPECT_EQ(buffer.m_size, 16);
        buffer.Seek(0, INT32_MAX - 1);
        EXPECT_EQ(buffer.WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>("abcd"), 4), -2);
        // WriteBytes reports failure as zero bytes moved, where WriteArray gives an error code.
        EXPECT_EQ(buffer.WriteBytes("abcd", 1, 4), 0);
        Value v;
        buffer.Seek(0, INT32_MAX);
        EXPECT_EQ(buffer.Read(BUFFER_F64, v.get()), -1);
        EXPECT_EQ(buffer.m_usedSize, 0);
    }
    Buffer_Standard buffer(16, BUFFER_FIXED, 1);
    uint8_t out[4];
    buffer.Seek(0, INT32_MAX);
    EXPECT_EQ(buffer.ReadBytes(out, INT32_MAX, 4), 0); // a byte total beyond 32 bits moves nothing
    // Here the byte total is fine, but the cursor lies past the end, so again nothing is read.
    EXPECT_EQ(buffer.ReadBytes(out, 1, 4), 0);
}

TEST(BufferLimits, AWrapBufferOfSizeZeroMovesNothing)
{
    // Wrapping takes positions modulo the size, and with size 0 that would be a division by zero.
    // Each call below has to handle the empty block first.
    Buffer_Standard buffer(0, BUFFER_WRAP, 4);
    Value v;
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value::Real(1).get()), -2);
    EXPECT_EQ(buffer.Read(BUFFER_U8, v.get()), -1);
    // With nothing to wrap around, the seek simply adds.
    EXPECT_EQ(buffer.Seek(1, 5), 5);
    buffer.Poke(0, BUFFER_U32, Value::Real(1).get());
    Value untouched = Value::String("x");
    buffer.Peek(3, BUFFER_U8, untouched.get());
    EXPECT_EQ(untouched.Text(), "x");
    EXPECT_EQ(buffer.WriteBytes("ab", 1, 2), 0);
    uint8_t out[2];
    EXPECT_EQ(buffer.ReadBytes(out, 1, 2), 0);
    buffer.Fill(0, 10, BUFFER_U8, Value::Real(1).get(), -1, true);
    EXPECT_EQ(buffer.m_usedSize, 0);
}

TEST(BufferPeekPoke, RangesAndWrapping)
{
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    SetBytes(fixed, {1, 2, 3, 4});
    // The value starts as a string so that a Peek which writes anything at all would show.
    Value v = Value::String("untouched");
    // A u16 at 3 would end at 5, past the block of 4. Peek has no result code and just leaves the
    // value alone, as it does for a negative offset.
    fixed.Peek(3, BUFFER_U16, v.get());
    EXPECT_EQ(v.Text(), "untouched");
    fixed.Peek(-1, BUFFER_U8, v.get());
    EXPECT_EQ(v.Text(), "untouched");
    Value number;
    fixed.Peek(2, BUFFER_U16, number.get());
    EXPECT_EQ(number.get()->v32, 0x0403);
    EXPECT_EQ(fixed.m_cursor, 0);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    SetBytes(wrap, {1, 2, 3, 4});
    Value wrapped;
    wrap.Peek(3, BUFFER_U16, wrapped.get());
    EXPECT_EQ(wrapped.get()->v32, 0x0104); // the last byte and the first
    // Offset 7 wraps to 7 mod 4 = 3, the last byte.
    wrap.Peek(7, BUFFER_U8, wrapped.get());
    EXPECT_EQ(wrapped.get()->v32, 4);

    Buffer_Standard poked(4, BUFFER_FIXED, 1);
    poked.Poke(3, BUFFER_U16, Value::Real(0xFFFF).get()); // does not fit: nothing
    EXPECT_EQ(poked.m_usedSize, 0);
    // A bool is stored as 1 for the value 2. Reading does not normalise: a 2 put there as u8 still
    // comes back as 2 below.
    poked.Poke(1, BUFFER_BOOL, Value::Real(2).get());
    EXPECT_EQ(BytesOf(poked), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(poked.m_usedSize, 2);
    poked.Poke(2, BUFFER_U8, Value::Real(2).get());
    Value b;
    poked.Peek(2, BUFFER_BOOL, b.get());
    EXPECT_EQ(b.get()->v32, 2);

    Buffer_Standard wrapPoke(4, BUFFER_WRAP, 1);
    // Offset 6 wraps to 2, so 1 and 2 go to the end and 3 and 4 to the start. The poke reached the
    // end of the block, so all of it counts as used.
    wrapPoke.Poke(6, BUFFER_U32, Value::Real(0x04030201).get());
    EXPECT_EQ(BytesOf(wrapPoke), (Bytes{3, 4, 1, 2}));
    EXPECT_EQ(wrapPoke.m_usedSize, 4);
}

TEST(BufferResize, KeepsBytesAndMovesACursorPastTheEnd)
{
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    SetBytes(buffer, {1, 2, 3, 4});
    buffer.Seek(0, 3);
    EXPECT_EQ(buffer.Resize(8), 3); // the used size rises to the cursor
    EXPECT_EQ(BytesOf(buffer), (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(buffer.m_cursor, 3);
    // A block of 3 has no byte at cursor 3, so the cursor goes back to the start.
    buffer.Resize(3);
    EXPECT_EQ(buffer.m_cursor, 0);
    EXPECT_EQ(BytesOf(buffer), (Bytes{1, 2, 3}));
    // A negative size is refused: the block stays at 3 bytes and the call just returns the used
    // size.
    EXPECT_EQ(buffer.Resize(-1), buffer.m_usedSize);
    EXPECT_EQ(buffer.m_size, 3);
}

TEST(BufferRawBytes, ReadAndWriteByKind)
{
    Buffer_Standard grow(2, BUFFER_GROW, 1);
    // The result counts bytes, not elements: the 2 and 3 passed to ReadBytes further down give 6.
    EXPECT_EQ(grow.WriteBytes("abcde", 1, 5), 5);
    EXPECT_EQ(grow.m_size, 5); // exactly what is needed
    EXPECT_EQ(grow.m_cursor, 5);

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    fixed.Seek(0, 2);
    // Only two bytes are left behind cursor 2, so the write is cut short and reports 2.
    EXPECT_EQ(fixed.WriteBytes("abcde", 1, 5), 2);
    EXPECT_EQ(BytesOf(fixed), (Bytes{0, 0, 'a', 'b'}));

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.Seek(0, 3);
    // 'a' goes to 3, then b, c, d to 0 to 2, and 'e' overwrites 'a'. The cursor comes round to 0.
    EXPECT_EQ(wrap.WriteBytes("abcde", 1, 5), 5);
    EXPECT_EQ(BytesOf(wrap), (Bytes{'b', 'c', 'd', 'e'}));
    EXPECT_EQ(wrap.m_cursor, 0);
    EXPECT_EQ(wrap.m_usedSize, 4);
    uint8_t out[6] = {};
    wrap.Seek(0, 2);
    // From cursor 2 the six bytes run round once, and (2 + 6) mod 4 brings the cursor back to 0.
    EXPECT_EQ(wrap.ReadBytes(out, 2, 3), 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{'d', 'e', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(wrap.m_cursor, 0);

    fixed.Seek(0, 3);
    EXPECT_EQ(fixed.ReadBytes(out, 1, 4), 1);
    EXPECT_EQ(fixed.ReadBytes(out, 1, 4), 0);
}

TEST(BufferRawBytes, StringsHelpers)
{
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    EXPECT_EQ(buffer.WriteString("hello"), 0);
    // A null string is accepted but does not read back as an empty one: it returns as a text
    // holding the single byte 4.
    EXPECT_EQ(buffer.WriteString(nullptr), 0);
    buffer.Seek(0, 0);
    // Each string is a block of its own that the caller must free. Null means that no bytes were
    // left to read.
    char* first = buffer.ReadString();
    char* second = buffer.ReadString();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first, "hello");
    EXPECT_STREQ(second, "\x04");
    EXPECT_EQ(buffer.ReadString(), nullptr);
    EXPECT_EQ(buffer.BytesLeft(), 0);
    MemoryManager::Free(first);
    MemoryManager::Free(second);
}

TEST(BufferCopyMemory, SourceAndDestinationRules)
{
    const uint8_t source[] = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        int32_t destSize;
        int32_t destKind;
        int32_t sourceOffset;
        int32_t size;
        int32_t destOffset;
        bool sourceWraps;
        // The position in the destination after the last byte copied, or -1 when nothing was
        // copied.
        int32_t end;
        Bytes bytes;
    };
    // A source offset past the end moves back to the last byte, so 9 gives just the 5. Unlike an
    // element write, a grow destination gets the exact size: 3 + 3 = 6. When five bytes wrap into
    // two, later ones overwrite earlier ones: 5 replaces 3 at 0 and 4 stays at 1, so the copy ends
    // at 1.
    const Case cases[] = {
        {"fixed: cut at the destination's end", 4, BUFFER_FIXED, 0, -1, 2, false, 4, {0, 0, 1, 2}},
        {"fixed: offset past the end", 4, BUFFER_FIXED, 0, 2, 4, false, -1, {0, 0, 0, 0}},
        {"fixed: source offset clamped", 4, BUFFER_FIXED, 9, 3, 0, false, 1, {5, 0, 0, 0}},
        {"grow: resized exactly", 2, BUFFER_GROW, 1, 3, 3, false, 6, {0, 0, 0, 2, 3, 4}},
        {"wrap: continues at the start", 4, BUFFER_WRAP, 0, 3, 3, false, 2, {2, 3, 0, 1}},
        {"wrapping source runs round", 6, BUFFER_FIXED, 3, 6, 0, true, 0, {4, 5, 1, 2, 3, 4}},
        {"wrapping copy longer than the destination", 2, BUFFER_WRAP, 0, 5, 0, false, 1, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard dest(c.destSize, c.destKind, 1);
        EXPECT_EQ(Buffer_Standard::CopyMemory(&dest, source, 5, c.sourceOffset, c.size, c.destOffset, true,
                                              c.destKind == BUFFER_WRAP, c.sourceWraps),
                  c.end);
        EXPECT_EQ(BytesOf(dest), c.bytes);
    }
    // A fixed destination of size 0, a null destination and an empty source all count as nothing
    // copied.
    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    EXPECT_EQ(Buffer_Standard::CopyMemory(&empty, source, 5, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_Standard::CopyMemory(nullptr, source, 5, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_Standard::CopyMemory(&empty, source, 0, 0, -1, 0, false, false, false), -1);

    uint8_t block[3] = {};
    // From source offset 1 the bytes 2, 3, 4, 5 start at block offset 2 and wrap. The 5 lands on
    // the 2, and the end is (2 + 4) mod 3 = 0.
    EXPECT_EQ(Buffer_Standard::CopyMemoryToMemory(block, 3, source, 5, 1, -1, 2, true, false), 0);
    EXPECT_EQ(Bytes(block, block + 3), (Bytes{3, 4, 5}));
}

TEST(BufferHalf, ConversionVectors)
{
    struct Case {
        const char* name;
        double value;
        uint16_t half;
    };
    // 65520 lies halfway between 65504 and 65536 and rounds up to infinity. 1 + 2^-11 is halfway
    // between two halves, and rounding to even would give 0x3C00 instead. The smallest half is
    // 2^-24, about 5.96e-8, so 3e-8 is just over half of it and rounds up, while 1e-8 drops to
    // zero.
    const Case cases[] = {
        {"1", 1.0, 0x3C00},
        {"largest", 65504, 0x7BFF},
        {"65520 overflows", 65520, 0x7C00},
        {"100000 overflows", 100000, 0x7C00},
        {"a tie rounds away from zero", 1 + std::ldexp(1.0, -11), 0x3C01},
        {"0.1", 0.1, 0x2E66},
        {"2^-15 is subnormal", std::ldexp(1.0, -15), 0x0200},
        {"3e-8 rounds up to the smallest", 3e-8, 0x0001},
        {"1e-8 is zero", 1e-8, 0x0000},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0x7E00},
        {"-infinity", -std::numeric_limits<double>::infinity(), 0xFC00},
        {"-2", -2.0, 0xC000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Buffer_DoubleToHalf(c.value), c.half);
    }
    // NaNs are compared by their bits, since a NaN is not equal to itself. The ten mantissa bits
    // move up by 13, so payload 1 becomes 0x2000.
    EXPECT_EQ(std::bit_cast<uint32_t>(Buffer_HalfToFloat(0x7C01)) & 0x7FFFFF, 0x2000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Buffer_HalfToFloat(0x7E00)), 0x7FC00000u);
    EXPECT_EQ(Buffer_HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    // The largest subnormal half, with all ten mantissa bits set.
    EXPECT_EQ(Buffer_HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(Buffer_HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    // All 65536 patterns are tried, both zeros included. NaNs are left out because their payload
    // is not part of this check.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        float f = Buffer_HalfToFloat(uint16_t(h));
        if (!std::isnan(f)) {
            // An assert, so that a broken conversion stops at its first pattern and does not
            // report thousands.
            ASSERT_EQ(Buffer_DoubleToHalf(f), h) << h;
        }
    }
}

// One byte of every kind of number, on every kind of buffer: the in-place write and the general
// one give the same byte, and a full buffer takes nothing.
TEST(BufferWrite, OneByteOfEachNumberOnEveryKind)
{
    struct Number {
        Value value;
        uint8_t byte;
    };
    // The infinities give 0 like NaN. 4503599627370751 is 2^52 + 255, where a double still holds
    // each whole number, so its low byte is 255. The string is converted to the number 65 and not
    // taken as a character.
    const Number numbers[] = {
        {Value::Real(7), 7},
        {Value::Real(300), 44},
        {Value::Real(-1), 255},
        {Value::Real(-7.9), 249},
        {Value::Real(std::nan("")), 0},
        {Value::Real(HUGE_VAL), 0},
        {Value::Real(-HUGE_VAL), 0},
        {Value::Real(4294967298.0), 2},
        {Value::Real(1e19), 0},
        {Value::Real(4503599627370751.0), 255},
        {Value::Int32(-2), 254},
        {Value::Int64(0x1234), 0x34},
        {Value::Int64(-1), 255},
        {Value::Int64(std::numeric_limits<int64_t>::min()), 0},
        {Value::Bool(true), 1},
        {Value::String("65"), 65},
    };
    const int32_t n = int32_t(std::size(numbers));
    struct Row {
        const char* name;
        // A factory, because the rows differ in class as well as in arguments and the test calls
        // them through the base pointer.
        std::function<std::unique_ptr<Buffer_Standard>()> make;
        std::function<int32_t(int32_t)> position; // of the i-th byte written
        int endResult;                            // of one more write once every number is in
    };
    // At alignment 2 each byte takes up two, so that row needs a block twice as long. The fast
    // kind is given alignment 4 but still packs its bytes one after another.
    const Row rows[] = {
        {"fixed", [&] { return std::make_unique<Buffer_Standard>(n, BUFFER_FIXED, 1); }, [](int32_t i) { return i; },
         -2},
        {"grow from 1", [] { return std::make_unique<Buffer_Standard>(1, BUFFER_GROW, 1); },
         [](int32_t i) { return i; }, 0},
        {"wrap 3", [] { return std::make_unique<Buffer_Standard>(3, BUFFER_WRAP, 1); }, [](int32_t i) { return i % 3; },
         0},
        {"fixed, alignment 2", [&] { return std::make_unique<Buffer_Standard>(2 * n, BUFFER_FIXED, 2); },
         [](int32_t i) { return 2 * i; }, -2},
        {"fast, alignment 4 (not applied)", [&] { return std::make_unique<Buffer_Fast>(n, BUFFER_FAST, 4); },
         [](int32_t i) { return i; }, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Buffer_Standard> buffer = row.make();
        for (int32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(buffer->Write(BUFFER_U8, numbers[i].value.get()), 0);
            // Checked right after each write, because the wrap buffer of 3 overwrites this byte
            // three writes later.
            EXPECT_EQ(buffer->m_data[row.position(i)], numbers[i].byte);
            // (A wrap buffer's used size follows where its cursor ends, which the table does not.)
            if (!buffer->IsWrap()) {
                EXPECT_EQ(buffer->m_usedSize, row.position(i) + 1);
            }
        }
        const int32_t used = buffer->m_usedSize;
        const Bytes before = BytesOf(*buffer);
        EXPECT_EQ(buffer->Write(BUFFER_U8, Value::Int64(9).get()), row.endResult);
        // Only a refused write must leave the buffer as it was. The grow and wrap rows accept the
        // extra byte.
        if (row.endResult != 0) {
            EXPECT_EQ(BytesOf(*buffer), before);
            EXPECT_EQ(buffer->m_usedSize, used);
        }
    }
}

TEST(BufferFast, OnlyUnsignedBytes)
{
    Buffer_Fast buffer(2, BUFFER_FAST, 1);
    Value v;
    // Any data type but u8 has a result code of its own, distinct from the -2 for a full buffer.
    EXPECT_EQ(buffer.Write(BUFFER_U16, Value::Real(1).get()), -4);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value::Real(300).get()), 0);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value::Real(2).get()), 0);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value::Real(3).get()), -2);
    EXPECT_EQ(BytesOf(buffer), (Bytes{44, 2}));
    EXPECT_EQ(buffer.m_usedSize, 2);
    // At the end the fast kind returns -2 and the real 0, where the standard one returns -1 and
    // -3.
    EXPECT_EQ(buffer.Read(BUFFER_U8, v.get()), -2);
    EXPECT_EQ(v.Real(), 0.0);
    buffer.Seek(0, 0);
    EXPECT_EQ(buffer.Read(BUFFER_U8, v.get()), 0);
    // A u8 comes back as a real here, while the standard buffer gives a 32-bit integer.
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.Real(), 44.0);
    // Peeking another data type writes 0 and does not leave the value alone.
    buffer.Peek(1, BUFFER_S8, v.get());
    EXPECT_EQ(v.Real(), 0.0);
    buffer.Peek(1, BUFFER_U8, v.get());
    EXPECT_EQ(v.Real(), 2.0);
    buffer.Poke(1, BUFFER_U8, Value::Real(9).get());
    // Offset 2 is just past the two bytes, so this poke has no effect.
    buffer.Poke(2, BUFFER_U8, Value::Real(9).get());
    EXPECT_EQ(BytesOf(buffer), (Bytes{44, 9}));
}

} // namespace

TEST(BufferTakeBytes, OnlyWholeRunsOfAPlainBuffer)
{
    struct Case {
        int32_t kind;
        int32_t alignment;
        int32_t cursor;
        int32_t count;
        // Whether a pointer is expected. The whole run must fit: 4 bytes from cursor 4 end exactly
        // at 8, but from 5 nothing is given, not even the three that remain. Wrap buffers and
        // alignments above 1 are refused even at cursor 0, as are counts of 0 or less.
        bool given;
    } cases[] = {
        {BUFFER_FIXED, 1, 0, 4, true},  {BUFFER_GROW, 1, 4, 4, true},   {BUFFER_FIXED, 1, 5, 4, false},
        {BUFFER_FIXED, 1, 8, 1, false}, {BUFFER_FIXED, 1, 0, 0, false}, {BUFFER_FIXED, 1, 0, -1, false},
        {BUFFER_FIXED, 4, 0, 4, false}, {BUFFER_WRAP, 1, 0, 4, false},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(8, c.kind, c.alignment);
        buffer.Seek(0, c.cursor);
        const uint8_t* bytes = buffer.TakeBytes(c.count);
        EXPECT_EQ(bytes != nullptr, c.given) << c.kind << " " << c.alignment << " " << c.cursor << " " << c.count;
        // The cursor moves past the run only when a pointer is returned, so a refused caller can
        // go on reading from the same place.
        EXPECT_EQ(buffer.m_cursor, c.given ? c.cursor + c.count : c.cursor);
        if (bytes) {
            // The pointer leads into the buffer's own block and not to a copy, so it holds only as
            // long as that block is neither moved nor freed.
            EXPECT_EQ(bytes, buffer.m_data + c.cursor);
        }
    }
}
