// Record layouts: one layout of every field type written by the packer and read back by the
// loader, its size counted from the same field list, and a counted list that its window cannot
// hold refused before anything is sized from it.

#include "runner/data/LayoutReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/Container.h"

namespace {

// A Fields member lists what a record holds, and the packer, the loader and the size count work
// from that one list, so a changed line changes all three together. Self is a template parameter
// so that the list can take a const record as well as one being filled.
struct Inner {
    int32_t value = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.value);
    }
};

struct EveryField {
    bool flag = false;
    uint8_t byte = 0;
    uint16_t half = 0;
    int32_t whole = 0;
    uint32_t word = 0;
    uint64_t wide = 0;
    float real = 0.0f;
    const char* text = nullptr;
    const char* none = nullptr;
    FileOffset here;
    FileOffset elsewhere;
    std::array<Inner, 2> pair{};
    int32_t versioned = 0;

    // The order of the visits is the order of the bytes in the file, so moving a line changes the
    // format.
    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit, uint8_t version)
    {
        visit(r.flag);
        visit(r.byte);
        visit(r.half);
        // Three bytes with no member behind them; they still count towards the size, which puts
        // whole at byte 4 + 1 + 2 + 3 = 10.
        visit.Skip(3);
        visit(r.whole);
        visit(r.word);
        visit(r.wide);
        visit(r.real);
        visit(r.text);
        visit(r.none);
        visit(r.here);
        visit(r.elsewhere);
        visit(r.pair);
        // At version 1 this field takes no bytes and keeps its default of 0.
        if (version >= 2) visit(r.versioned);
    }
};

// The size of these lists depends on their contents, so it cannot be checked at compile time as
// EveryField's is.
struct Lists {
    std::vector<int32_t> numbers;
    std::vector<const char*> texts;
    std::vector<Inner> records;

    template <class Self, class Visit>
    static void Fields(Self& r, Visit& visit)
    {
        visit(r.numbers);
        visit(r.texts);
        visit(r.records);
    }
};

class Layouts : public testing::Test {
protected:
    // The data of the first chunk of the tag in the finished image.
    DataReader ChunkOf(const char* tag)
    {
        const DataImage image{m_image.data(), m_image.size()};
        std::vector<ChunkHeader> chunks;
        std::string error;
        EXPECT_TRUE(Container_List(image, &chunks, &error)) << error;
        // Exactly four bytes are compared, so a shorter tag needs its padding, as in "BAD ".
        for (const ChunkHeader& chunk : chunks)
            if (std::memcmp(chunk.name, tag, 4) == 0) return Container_ChunkReader(image, chunk);
        // This records the failure without leaving the function, so a reader still has to be
        // returned.
        ADD_FAILURE() << "no chunk " << tag;
        return DataReader(image, 0, 0);
    }

    // Must be filled before ChunkOf is called, which passes on only a pointer to these bytes and
    // their count.
    std::vector<uint8_t> m_image;
};

TEST_F(Layouts, EveryFieldTypeReadsBackWhatThePackerWrote)
{
    // The bool takes four bytes here, and so does each text and offset whatever a pointer's size
    // in memory: 54 bytes in all, 58 at version 2.
    static_assert(Layout_Size<EveryField>(uint8_t(1)) == 4 + 1 + 2 + 3 + 4 + 4 + 8 + 4 + 4 * 4 + 2 * 4);
    static_assert(Layout_Size<EveryField>(uint8_t(2)) == Layout_Size<EveryField>(uint8_t(1)) + 4);

    EveryField written{true, 0xAB,    0xBEEF,  -7, 0xDEADBEEF, 0x0102030405060708ull,
                       2.5f, "lanes", nullptr, {}, {},         {Inner{3}, Inner{-4}},
                       99};
    DataFileWriter file;
    file.Chunk("DAFL").Zeros(12);
    ChunkWriter& chunk = file.Chunk("TEST");
    chunk.U32(0); // no record starts at its chunk's first word
    // Taken after the leading word and before any record, so it is 4 into the chunk; both records
    // carry it, and both must read back as start.
    written.here = {uint32_t(chunk.Size())};
    written.elsewhere = {8, "DAFL"};
    for (uint8_t version : {uint8_t(1), uint8_t(2)}) Layout_Write(chunk, written, version);
    m_image = file.Finish();

    DataReader reader = ChunkOf("TEST");
    const size_t start = reader.Begin() + 4;
    reader.Seek(start);
    for (uint8_t version : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(version));
        // A new record each time, so a value left from the version 1 pass cannot hide a field that
        // was not read.
        EveryField read;
        // There is no seek between the records, so a first one read at the wrong length would
        // shift the second.
        ASSERT_TRUE(Layout_Read(reader, read, version)) << reader.Error();
        EXPECT_TRUE(read.flag);
        EXPECT_EQ(read.byte, 0xAB);
        EXPECT_EQ(read.half, 0xBEEF);
        EXPECT_EQ(read.whole, -7);
        EXPECT_EQ(read.word, 0xDEADBEEFu);
        EXPECT_EQ(read.wide, 0x0102030405060708ull);
        EXPECT_EQ(read.real, 2.5f);
        EXPECT_STREQ(read.text, "lanes");
        EXPECT_EQ(read.none, nullptr);
        EXPECT_EQ(read.here.value, start);
        EXPECT_EQ(read.elsewhere.value, ChunkOf("DAFL").Begin() + 8);
        EXPECT_EQ(read.pair[1].value, -4);
        EXPECT_EQ(read.versioned, version >= 2 ? 99 : 0);
    }
    EXPECT_EQ(reader.Remaining(), 0u); // each record is as long as its size says
}

TEST_F(Layouts, CountedListsReadBackAndACountPastTheWindowIsRefused)
{
    DataFileWriter file;
    Layout_Write(file.Chunk("GOOD"), Lists{{5, -6}, {"a", "", "b"}, {Inner{7}}});
    ChunkWriter& bad = file.Chunk("BAD ");
    // At four bytes an element this comes to 2^32 bytes, which is 0 in 32-bit arithmetic, so a
    // check that multiplied in 32 bits would let it through.
    bad.U32(0x40000000u); // a count no window holds
    bad.U32(1);
    m_image = file.Finish();

    DataReader good = ChunkOf("GOOD");
    Lists read;
    ASSERT_TRUE(Layout_Read(good, read)) << good.Error();
    EXPECT_EQ(read.numbers, (std::vector<int32_t>{5, -6}));
    ASSERT_EQ(read.texts.size(), 3u);
    // Finding "b" third shows that the empty text before it kept its own place.
    EXPECT_STREQ(read.texts[2], "b");
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].value, 7);

    DataReader refused = ChunkOf("BAD ");
    std::vector<int32_t> numbers;
    EXPECT_FALSE(Layout_Read(refused, numbers));
    EXPECT_TRUE(numbers.empty());
    EXPECT_NE(refused.Error().find("more than its block can hold"), std::string::npos) << refused.Error();
}

} // namespace
