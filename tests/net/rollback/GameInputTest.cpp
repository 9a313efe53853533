// Input records (initialise, describe, compare) and the bit encoding, with reads and writes that
// stop at the array's end whatever offset they are given.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/rollback/BitVector.h"
#include "net/rollback/GameInput.h"
#include "net/rollback/RollbackLog.h"

using namespace rollback;

namespace {

// Runs the input record and the bit vector on local arrays, with no queue or socket behind them.
// The table-driven tests keep a call's arguments beside its expected answer, and SCOPED_TRACE
// names the row that fails. Records start from Init and then have single fields changed, which
// shows what Describe and Equals heed. The bit calls work at an offset the caller owns: one that
// fits moves it on, a refused one leaves it alone. Broken contracts end the process, so they run
// as death tests.
TEST(RollbackGameInput, InitSizesTheRecordAndLeavesTheTailZero)
{
    const uint8_t source[30] = {0xAA, 0xBB, 0xCC, 0xDD};
    const struct {
        const char* name;
        const uint8_t* bits;
        int32_t size;
        int copied;
    } cases[] = {{"no bits, size 4", nullptr, 4, 0}, {"bits, size 2", source, 2, 2}, {"bits, size 30", source, 30, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameInput input;
        input.generation = 7;
        input.frame = 9;
        // Filled with 0xFF first, so that a byte Init fails to clear shows up instead of passing
        // as a zero left from construction.
        std::memset(input.bits, 0xFF, sizeof input.bits);
        input.Init(c.bits, c.size);
        EXPECT_EQ(input.generation, -1);
        EXPECT_EQ(input.frame, GameInput::NullFrame);
        EXPECT_EQ(input.size, c.size);
        // Runs to the full capacity: for size 2, bytes 0 and 1 must be 0xAA and 0xBB and the rest
        // zero.
        for (int i = 0; i < GameInput::kCapacity; ++i) EXPECT_EQ(input.bits[i], i < c.copied ? source[i] : 0) << i;
    }
}

TEST(RollbackGameInput, DescribeGroupsTheBitsByByteLowestFirst)
{
    GameInput one;
    const uint8_t five = 0x05;
    one.Init(&five, 1);
    GameInput two;
    const uint8_t pair[2] = {0x80, 0x01};
    two.Init(pair, 2);
    two.generation = 3;
    two.frame = 12;
    const struct {
        const char* name;
        const GameInput* input;
        bool showFrame;
        int capacity;
        const char* text;
    } cases[] = {
        {"one byte", &one, false, 1024, "(size:1, bits: 10100000)"},
        {"two bytes", &two, false, 1024, "(size:2, bits: 00000001 10000000)"},
        {"with the frame", &two, true, 1024, "(gen: 3, frame: 12, size: 2, bits: 00000001 10000000)"},
        {"cut to the buffer", &one, false, 20, "(size:1, bits: 1010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[1024];
        // The capacity counts the terminator: 20 leaves 19 characters, the 15 of "(size:1, bits: "
        // and four bits of 0x05, lowest first.
        c.input->Describe(text, c.capacity, c.showFrame);
        EXPECT_STREQ(text, c.text);
    }
}

// The size takes part even when only the bits are asked for: sizes 2 and 3 differ although their
// first two bytes agree.
TEST(RollbackGameInput, EqualsComparesThisRecordsBytesAndOnlyTheBitsWhenAsked)
{
    GameInput a;
    const uint8_t bytes[3] = {1, 2, 3};
    a.Init(bytes, 2);
    a.generation = 1;
    a.frame = 5;
    GameInput otherFrame = a;
    otherFrame.generation = 2;
    otherFrame.frame = 6;
    GameInput longer;
    longer.Init(bytes, 3);
    GameInput otherBits = a;
    otherBits.bits[1] = 9;
    GameInput pastSize = a;
    // With size 2, index 2 is past the input, so this byte must not affect the result.
    pastSize.bits[2] = 9;
    const struct {
        const char* name;
        const GameInput* other;
        bool bitsOnly;
        bool equal;
    } cases[] = {
        {"other frame, bits only", &otherFrame, true, true},
        {"other frame", &otherFrame, false, false},
        {"other size", &longer, true, false},
        {"other bits", &otherBits, true, false},
        {"a byte past the size", &pastSize, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.Equals(*c.other, c.bitsOnly), c.equal);
    }
}

TEST(RollbackGameInput, EqualsLogsNoFrameOrGenerationWhenComparingBitsOnly)
{
    GameInput a, b;
    // A null source gives zero bytes, so the two records agree in size and bits and differ only in
    // generation and frame.
    a.Init(nullptr, 1);
    b.Init(nullptr, 1);
    b.generation = 4;
    b.frame = 8;
    Log_Restart(
        [](const char* name) -> char* { return std::strcmp(name, "rollback_log") == 0 ? strdup("1") : nullptr; });
    const auto logOf = [&](bool bitsOnly) {
        testing::internal::CaptureStdout();
        a.Equals(b, bitsOnly);
        // Pushes out what stdio still buffers, so that the text is there when the capture is read.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    };
    const std::string bitsOnly = logOf(true);
    const std::string whole = logOf(false);
    Log_Restart();
    EXPECT_EQ(bitsOnly, "");
    EXPECT_NE(whole.find("generations don't match: -1, 4\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("frames don't match: -1, 8\n"), std::string::npos) << whole;
}

// Bit 0 of 0x81 lands at position 3 (byte 0, 0x08) and bit 7 at position 10 (byte 1, 0x04). A
// "nibble" here is eight bits, hence the offset of 11.
TEST(RollbackBitVector, ANibbleIsWrittenLowBitFirstAtTheRunningOffset)
{
    uint8_t vector[4] = {};
    int32_t offset = 3;
    ASSERT_TRUE(BitVector_WriteNibble(vector, 4, 0x81, &offset));
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(vector[0], 0x08);
    EXPECT_EQ(vector[1], 0x04);
    offset = 3;
    int nibble = -1;
    ASSERT_TRUE(BitVector_ReadNibble(vector, 4, &offset, &nibble));
    EXPECT_EQ(nibble, 0x81);
    EXPECT_EQ(offset, 11);

    int32_t at = 0;
    ASSERT_TRUE(BitVector_SetBit(vector, 4, &at));
    ASSERT_TRUE(BitVector_ClearBit(vector, 4, &at));
    int bit = -1;
    at = 0;
    ASSERT_TRUE(BitVector_ReadBit(vector, 4, &at, &bit));
    EXPECT_EQ(bit, 1);
    ASSERT_TRUE(BitVector_ReadBit(vector, 4, &at, &bit));
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(at, 2);
    // 0x08 is left from the nibble and 0x01 from SetBit: single-bit writes keep their neighbours.
    EXPECT_EQ(vector[0], 0x09);
}

TEST(RollbackBitVector, NothingIsReadOrWrittenOutsideTheArray)
{
    const struct {
        const char* name;
        // Two bytes hold bits 0 to 15, so eight bits fit at 8 but not at 9. 0x7FFFFFF8 + 8 exceeds
        // int32_t, so a bounds check that adds first would overflow.
        int32_t offset;
        int bits; // 1 or 8
        bool fits;
    } cases[] = {
        {"last bit", 15, 1, true},         {"one past the end", 16, 1, false},
        {"last nibble", 8, 8, true},       {"nibble over the end", 9, 8, false},
        {"negative offset", -1, 1, false}, {"huge offset", 0x7FFFFFF8, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t vector[3] = {0, 0, 0x5A}; // the third byte lies outside the two handed over
        int32_t offset = c.offset;
        int value = -1;
        const bool read = c.bits == 1 ? BitVector_ReadBit(vector, 2, &offset, &value)
                                      : BitVector_ReadNibble(vector, 2, &offset, &value);
        EXPECT_EQ(read, c.fits);
        EXPECT_EQ(offset, c.fits ? c.offset + c.bits : c.offset);
        offset = c.offset;
        const bool written = c.bits == 1 ? BitVector_SetBit(vector, 2, &offset)
                                         : BitVector_WriteNibble(vector, 2, 0xFF, &offset);
        EXPECT_EQ(written, c.fits);
        // Eight set bits at offset 9 would reach bit 16, the lowest of this byte, and turn 0x5A
        // into 0x5B.
        EXPECT_EQ(vector[2], 0x5A);
    }
}

TEST(RollbackGameInputDeathTest, OutOfRangeSizesAndNibblesAreBrokenContracts)
{
    // This style runs the test binary afresh for the child process instead of going on from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameInput input;
    // Sizes 0 and 31 lie just outside the accepted 1 to 30, as 256 lies just above the largest
    // byte value.
    EXPECT_EXIT(input.Init(nullptr, 0), testing::ExitedWithCode(kAssertionExitCode), "");
    EXPECT_EXIT(input.Init(nullptr, 31), testing::ExitedWithCode(kAssertionExitCode), "");
    uint8_t vector[2] = {};
    int32_t offset = 0;
    EXPECT_EXIT(BitVector_WriteNibble(vector, 2, 256, &offset), testing::ExitedWithCode(kAssertionExitCode), "");
}

} // namespace
