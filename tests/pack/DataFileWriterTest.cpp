/*
 * Builds small images with DataFileWriter and reads them back at byte offsets to pin the layout.
 * An 8-byte FORM header comes first, so the first chunk has its tag at 8, its length at 12 and its
 * contents at 16. Chunks are filled through the writer that Chunk returns, and Finish then yields
 * the bytes with offsets and texts resolved.
 */
#include "DataFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Copies the bytes because `at` need not be aligned. There is no bounds check, so `at` + 4 must
// lie within the image.
uint32_t WordAt(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t word;
    std::memcpy(&word, &image[at], 4);
    return word;
}

std::string TagAt(const std::vector<uint8_t>& image, size_t at)
{
    return std::string(reinterpret_cast<const char*>(&image[at]), 4);
}

// Reads up to the first zero byte, so it relies on the terminator stored after each text.
std::string TextAt(const std::vector<uint8_t>& image, size_t at)
{
    return std::string(reinterpret_cast<const char*>(&image[at]));
}

TEST(DataFileWriter, ContainerHeaderAndChunksBackToBack)
{
    DataFileWriter file;
    file.Chunk("AAAA").U32(0x01020304);
    file.Chunk("BBBB");
    const std::vector<uint8_t> image = file.Finish();
    ASSERT_EQ(image.size(), 8u + 12u + 8u);
    EXPECT_EQ(TagAt(image, 0), "FORM");
    EXPECT_EQ(WordAt(image, 4), image.size() - 8);
    EXPECT_EQ(TagAt(image, 8), "AAAA");
    EXPECT_EQ(WordAt(image, 12), 4u);
    EXPECT_EQ(WordAt(image, 16), 0x01020304u);
    EXPECT_EQ(TagAt(image, 20), "BBBB");
    EXPECT_EQ(WordAt(image, 24), 0u);
}

TEST(DataFileWriter, TextsArePooledAndPointPastTheirLength)
{
    DataFileWriter file;
    ChunkWriter& chunk = file.Chunk("TEXT");
    chunk.String("lanes");
    chunk.String("");
    chunk.String("lanes");
    chunk.StringOrNone(std::nullopt);
    file.StringTableHere();
    const std::vector<uint8_t> image = file.Finish();

    const uint32_t first = WordAt(image, 16);
    EXPECT_EQ(WordAt(image, 24), first); // one entry per distinct text
    // An absent text is the word 0, while the empty text gets a real entry, counted in the table
    // below.
    EXPECT_EQ(WordAt(image, 28), 0u);
    EXPECT_EQ(TextAt(image, first), "lanes");
    EXPECT_EQ(WordAt(image, first - 4), 5u);
    EXPECT_EQ(TextAt(image, WordAt(image, 20)), "");

    // The table: u32 count, then the entries' offsets (each at its length word).
    const size_t table = 8 + 8 + 16;
    EXPECT_EQ(TagAt(image, table), "STRG");
    EXPECT_EQ(WordAt(image, table + 8), 2u);
    EXPECT_EQ(WordAt(image, table + 12) + 4, first);
}

TEST(DataFileWriter, OffsetsToRecordsAndOtherChunks)
{
    DataFileWriter file;
    ChunkWriter& first = file.Chunk("AAAA");
    first.OffsetOfHere(4);
    first.U32(0xCAFE);
    ChunkWriter& second = file.Chunk("BBBB");
    second.OffsetIn("AAAA", 4);
    second.OffsetIn("BBBB", 0);
    const std::vector<uint8_t> image = file.Finish();
    // The word at 16 names the place 4 bytes past itself, 16 + 4 = 20. BBBB's contents start at
    // 32.
    EXPECT_EQ(WordAt(image, 16), 20u);
    EXPECT_EQ(WordAt(image, WordAt(image, 16)), 0xCAFEu);
    EXPECT_EQ(WordAt(image, 32), 20u);
    EXPECT_EQ(WordAt(image, 36), 32u);
}

TEST(DataFileWriter, NoStringTableUnlessAskedOrUsed)
{
    DataFileWriter bare;
    bare.Chunk("AAAA");
    EXPECT_EQ(bare.Finish().size(), 16u);
    DataFileWriter asked;
    asked.StringTableHere();
    asked.Chunk("AAAA");
    const std::vector<uint8_t> image = asked.Finish();
    EXPECT_EQ(TagAt(image, 8), "STRG");
    EXPECT_EQ(WordAt(image, 16), 0u);
}

TEST(DataFileWriter, AReferenceToAMissingChunkIsRefused)
{
    DataFileWriter file;
    file.Chunk("AAAA").OffsetIn("NONE", 0);
    // The unknown tag is accepted by OffsetIn and refused only when Finish resolves it.
    EXPECT_THROW(file.Finish(), std::runtime_error);
}

} // namespace
