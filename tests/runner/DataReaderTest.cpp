/*
 * Checks a bounds-checked reader over a block of bytes. A reader has a window for reads in
 * sequence, while reads at a given offset are measured against the whole image. The first failure
 * sticks: later reads give zero, the first reason is kept, and a record's failure reaches the
 * reader it came from.
 */
#include "runner/data/DataReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 16 bytes: a u32 7, a u32 0x11223344, "hi\0", then 5 bytes with no terminator.
std::vector<uint8_t> Sample()
{
    std::vector<uint8_t> bytes = {7, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 'h', 'i', 0, 'a', 'b', 'c', 'd', 'e'};
    return bytes;
}

TEST(DataReader, ReadsInsideItsWindow)
{
    // The window is the first 8 bytes. The u32 takes 4, the u16 takes 44 33 as 0x3344 and the u8
    // takes 22, which leaves 1. The string at offset 8 lies outside the window but inside the
    // image, so it can be read.
    std::vector<uint8_t> bytes = Sample();
    const DataImage image{bytes.data(), bytes.size()};
    DataReader reader(image, 0, 8);
    EXPECT_EQ(reader.U32(), 7u);
    EXPECT_EQ(reader.U16(), 0x3344u);
    EXPECT_EQ(reader.U8(), 0x22u);
    EXPECT_EQ(reader.Remaining(), 1u);
    EXPECT_FALSE(reader.Failed());
    EXPECT_STREQ(reader.StringAt(8), "hi");
    EXPECT_EQ(reader.StringAt(0), nullptr); // offset 0 names nothing, and is no fault
    EXPECT_EQ(reader.U32At(4), 0x11223344u);
    EXPECT_FALSE(reader.Failed());
}

TEST(DataReader, EveryCheckFailsWithoutTouchingBytes)
{
    struct Case {
        const char* name;
        void (*act)(DataReader& reader);
    };
    // The numbers sit just past a limit: 6 skipped of 8 leaves 2 for a u32, 13 + 4 is 17 of 16
    // bytes, and 3 items of 4 need 12 of 8. The offset size_t(-2) plus 4 wraps round to 2, so a
    // check that simply adds the two would let it through.
    const Case cases[] = {
        {"read past the window",
         [](DataReader& r) {
             r.Skip(6);
             r.U32();
         }},
        {"skip past the window", [](DataReader& r) { r.Skip(9); }},
        {"seek outside the window", [](DataReader& r) { r.Seek(9); }},
        {"absolute read past the image", [](DataReader& r) { r.U32At(13); }},
        {"absolute read far past the image", [](DataReader& r) { r.U32At(size_t(-2)); }},
        {"text without a terminator", [](DataReader& r) { r.StringAt(11); }},
        {"text outside the image", [](DataReader& r) { r.StringAt(16); }},
        {"record that does not fit", [](DataReader& r) { r.RecordAt(12, 8); }},
        {"count larger than the window", [](DataReader& r) { r.CountFits(3, 4); }},
        {"huge count", [](DataReader& r) { r.CountFits(UINT64_MAX, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Sample();
        const DataImage image{bytes.data(), bytes.size()};
        // A failed reader stays failed, so every row needs a new one.
        DataReader reader(image, 0, 8);
        c.act(reader);
        EXPECT_TRUE(reader.Failed());
        EXPECT_FALSE(reader.Error().empty());
        // Once failed, every read gives zero.
        EXPECT_EQ(reader.U32(), 0u);
        EXPECT_EQ(bytes, Sample());
    }
}

TEST(DataReader, KeepsTheFirstReasonAndPassesRecordFailuresUp)
{
    std::vector<uint8_t> bytes = Sample();
    const DataImage image{bytes.data(), bytes.size()};
    DataReader chunk(image, 0, 8);
    {
        DataReader record = chunk.RecordAt(8, 4);
        EXPECT_FALSE(chunk.Failed());
        record.Skip(8);
        record.U8(); // past the image
        EXPECT_TRUE(record.Failed());
    }
    // The chunk is asked after the block has ended and the record is gone; by then it must have
    // taken over the failure.
    EXPECT_TRUE(chunk.Failed());
    const std::string first = chunk.Error();
    chunk.Fail("a later reason");
    EXPECT_EQ(chunk.Error(), first);
}

TEST(DataReader, AWindowOutsideTheImageIsAFailedReader)
{
    std::vector<uint8_t> bytes = Sample();
    const DataImage image{bytes.data(), bytes.size()};
    DataReader reader(image, 8, 32);
    EXPECT_TRUE(reader.Failed());
    // The byte at offset 8 exists, but a window that runs past the 16 bytes fails as a whole, so
    // even that one reads as 0.
    EXPECT_EQ(reader.U8(), 0u);
}

} // namespace
