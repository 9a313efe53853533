// The language table: the chunk through the packer and back, its record offsets, a table without
// languages, zero string references and records that leave the image.

#include "asset/Language.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DataFileWriter.h"
#include "LanguageWriter.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"

namespace {

// Packs a language table into a data file in memory, finds its chunk again and loads it with
// LANG_Load, then checks the global table from Language_Table. Tests damage the packed bytes
// between packing and reading to reach the edge cases. The table outlives a load, so it is reset
// after each test.
class Languages : public testing::Test {
protected:
    void TearDown() override { Language_Reset(); }

    static std::vector<uint8_t> Packed(const PackLanguages& languages)
    {
        DataFileWriter file;
        Pack_WriteLanguages(file, languages);
        return file.Finish();
    }
    // The offset of the chunk's data in the file, to which the tests add positions within the
    // chunk. The language chunk is the first one listed, here and in Read.
    static size_t Data(std::vector<uint8_t>& bytes)
    {
        std::vector<ChunkHeader> chunks;
        std::string error;
        EXPECT_TRUE(Container_List(DataImage{bytes.data(), bytes.size()}, &chunks, &error));
        return chunks.empty() ? 0 : chunks[0].dataOffset;
    }
    static bool Read(std::vector<uint8_t>& bytes)
    {
        std::vector<ChunkHeader> chunks;
        std::string error;
        const DataImage image{bytes.data(), bytes.size()};
        if (!Container_List(image, &chunks, &error)) return false;
        DataReader chunk = Container_ChunkReader(image, chunks[0]);
        return LANG_Load(chunk);
    }
    static const PackLanguages kTwoByThree;
};

const PackLanguages Languages::kTwoByThree{
    {"greeting", "farewell", "thanks"},
    {{"English", "en", {"hello", "goodbye", "thanks"}}, {"Deutsch", "de", {"hallo", "tschuess", "danke"}}}};

// The three entry ids take 4 bytes each from 12, so the first record starts at 12 + 12 = 24. A
// record is name, region and three texts, 20 bytes, which puts the second at 44.
TEST_F(Languages, TwoLanguagesOfThreeEntriesHaveTheirRecordsAt24And44)
{
    std::vector<uint8_t> bytes = Packed(kTwoByThree);
    const size_t data = Data(bytes);
    auto text = [&](size_t at) {
        uint32_t offset = 0;
        std::memcpy(&offset, bytes.data() + data + at, 4);
        // The stored reference is an offset from the start of the file, not of the chunk, so data
        // is not added.
        return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
    };
    EXPECT_EQ(text(24), "English");
    EXPECT_EQ(text(44), "Deutsch");
    EXPECT_EQ(text(32 + 20), "hallo") << "language i's texts from 32 + 20 i";
    ASSERT_TRUE(Read(bytes));
    const LanguageTable& table = Language_Table();
    EXPECT_EQ(table.languageCount, 2);
    EXPECT_EQ(table.entryCount, 3);
    EXPECT_EQ(table.current, 0);
    EXPECT_STREQ(table.entryIds[2], "thanks");
    EXPECT_STREQ(table.languages[1].region, "de");
    EXPECT_STREQ(table.languages[1].texts[1], "tschuess");
}

TEST_F(Languages, NoLanguagesOrNoEntriesLeaveNoTableAndAZeroReferenceIsNull)
{
    for (const PackLanguages& empty : {PackLanguages{{"a"}, {}}, PackLanguages{{}, {{"English", "en", {}}}}}) {
        std::vector<uint8_t> bytes = Packed(empty);
        ASSERT_TRUE(Read(bytes));
        EXPECT_EQ(Language_Table().languageCount, 0);
        EXPECT_EQ(Language_Table().entryCount, 0);
        EXPECT_EQ(Language_Table().current, -1);
    }
    std::vector<uint8_t> bytes = Packed(kTwoByThree);
    // 36 is English's second text: its record at 24, 8 bytes of name and region, then one text of
    // 4. Only that text becomes null and the load still succeeds.
    std::memset(bytes.data() + Data(bytes) + 36, 0, 4);
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(Language_Table().languages[0].texts[1], nullptr);
}

TEST_F(Languages, CountsOrTextsThatLeaveTheImageFailTheLoad)
{
    const std::vector<uint8_t> good = Packed(kTwoByThree);
    const struct {
        size_t at;
        // Offsets 4 and 8 are the two counts, 12 is the first entry id and 44 the second
        // language's name. The count 0x40000000 times 4 is 2^32, which wraps to 0 in 32 bits, so a
        // size check done in that width would let it through.
        uint32_t value;
    } damages[] = {{4, 0x7FFFFFFF}, {8, 0x7FFFFFFF}, {4, 0x40000000}, {12, 0xFFFFFF00}, {44, 0xFFFFFF00}};
    for (const auto& damage : damages) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + Data(bytes) + damage.at, &damage.value, 4);
        EXPECT_FALSE(Read(bytes)) << damage.at;
        EXPECT_EQ(Language_Table().current, -1) << "nothing applied";
    }
}

} // namespace
