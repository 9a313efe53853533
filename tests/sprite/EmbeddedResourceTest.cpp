/*
 * Checks a table of embedded image pages, the lookup functions over it and the pages built into
 * the program. A table starts with a count, followed by a size and an offset for each entry, the
 * offset being measured from the table's start. Lookups work on the table last given to
 * EmbeddedResource_Init, so each test that uses them installs its own first. The built-in pages
 * are then checked for layout, for equality with a fresh run of their maker, and for sample
 * texels.
 */
#include "sprite/EmbeddedResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BuiltinImageMaker.h"
#include "ImageTestSupport.h"
#include "sprite/BuiltinImages.h"
#include "sprite/ReadPNG.h"

namespace {

// Reads a word in the machine's byte order; copying the bytes avoids any alignment demand on the
// address.
uint32_t Word(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

TEST(EmbeddedResource, ContainsCoversTheSumOfTheEntrySizes)
{
    // Two entries of 10 and 6 bytes: the range is 16 bytes from the table's start.
    alignas(4) uint8_t table[64] = {};
    // The count 2, then size 10 at offset 32 and size 6 at offset 48.
    const uint32_t words[] = {2, 10, 32, 6, 48};
    std::memcpy(table, words, sizeof words);
    EmbeddedResource_Init(table);
    EXPECT_TRUE(EmbeddedResource_Contains(table));
    // The end is exclusive: 10 + 6 = 16, so byte 15 is the last one inside.
    EXPECT_TRUE(EmbeddedResource_Contains(table + 15));
    EXPECT_FALSE(EmbeddedResource_Contains(table + 16));
    EXPECT_FALSE(EmbeddedResource_Contains(table - 1));

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(EmbeddedResource_GetEntry(1, &data, &size));
    // The entry is a pointer into the table, not a copy, so the table has to outlive its use.
    EXPECT_EQ(data, table + 48);
    EXPECT_EQ(size, 6u);
    // Indices run from 0 to count - 1; with two entries, index 2 is refused.
    EXPECT_FALSE(EmbeddedResource_GetEntry(2, &data, &size));
}

// What FakeFactory was last given, kept so the test can compare it with the table's entry.
const uint8_t* s_factoryData = nullptr;
uint32_t s_factorySize = 0;

Texture* FakeFactory(const uint8_t* data, uint32_t size)
{
    s_factoryData = data;
    s_factorySize = size;
    // A made-up address that is only compared. It must never be dereferenced or freed.
    return reinterpret_cast<Texture*>(0x1000);
}

TEST(EmbeddedResource, TexturesComeFromTheInstalledFactory)
{
    EmbeddedResource_Init(BuiltinImages_Table());
    // Without a factory no texture can be made, so the result is null. This holds only while no
    // other test leaves a factory installed.
    EXPECT_EQ(EmbeddedResource_CreateTexture(3), nullptr);
    EmbeddedResource_SetTextureFactory(FakeFactory);
    EXPECT_EQ(EmbeddedResource_CreateTexture(3), reinterpret_cast<Texture*>(0x1000));
    // The factory is process-wide state, so it is taken out again before the test ends.
    EmbeddedResource_SetTextureFactory(nullptr);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(EmbeddedResource_GetEntry(3, &data, &size));
    EXPECT_EQ(s_factoryData, data);
    EXPECT_EQ(s_factorySize, size);
}

TEST(BuiltinImages, TableHoldsEighteenPagesInTheirFormats)
{
    const uint8_t* table = BuiltinImages_Table();
    ASSERT_EQ(Word(table), uint32_t(kBuiltinImageCount));
    struct Expected {
        bool png;
        uint32_t width, height;
    };
    for (int i = 0; i < kBuiltinImageCount; ++i) {
        SCOPED_TRACE(i);
        // Pages 0 to 14 are raw 64 x 64, page 15 is raw 256 x 128, page 16 is a PNG of 64 x 64 and
        // the rest are PNGs of 1920 x 1080.
        const Expected expected = i < 15    ? Expected{false, 64, 64}
                                  : i == 15 ? Expected{false, 256, 128}
                                  : i == 16 ? Expected{true, 64, 64}
                                            : Expected{true, 1920, 1080};
        // Each entry takes 8 bytes after the 4-byte count: for entry 2 the size is at byte 20 and
        // the offset at byte 24.
        const uint32_t size = Word(table + 4 + 8 * i);
        const uint32_t offset = Word(table + 8 + 8 * i);
        EXPECT_EQ(offset % 128, 0u);
        if (i == 0) {
            // With 18 entries the header ends at 4 + 8 x 18 = 148, and the next multiple of 128 is
            // 256.
            EXPECT_EQ(offset, 256u);
        }
        const uint8_t* page = table + offset;
        if (expected.png) {
            int width = 0;
            int height = 0;
            ASSERT_TRUE(ReadPNG_GetSize(page, size, &width, &height));
            EXPECT_EQ(uint32_t(width), expected.width);
            EXPECT_EQ(uint32_t(height), expected.height);
        } else {
            EXPECT_EQ(std::memcmp(page, "RAW ", 4), 0);
            EXPECT_EQ(Word(page + 4), expected.width);
            EXPECT_EQ(Word(page + 8), expected.height);
            EXPECT_EQ(Word(page + 12), 0u); // 32-bit RGBA
            // A raw page is a 16-byte header followed by four bytes per pixel: 64 x 64 gives 16 +
            // 16384 = 16400.
            EXPECT_EQ(size, 16 + expected.width * expected.height * 4);
        }
    }
}

// The pixels of a PNG page, copied out of the decoder's shared context.
std::vector<uint8_t> DecodedPixels(const uint8_t* page, uint32_t size, int* width, int* height)
{
    const uint8_t* pixels = ReadPNG_Decode(page, size, width, height, false);
    std::vector<uint8_t> copy;
    // A failed decode leaves the list empty, which the caller has to check.
    if (pixels != nullptr) copy.assign(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    // Must follow the copy, since the decoded pixels belong to the context released here.
    ReadPNG_FreeContext();
    return copy;
}

TEST(BuiltinImages, TableHoldsTheMakersPixels)
{
    // The runner carries the table drawn at build time; a fresh run of the maker must give the same
    // layout and pixels (PNG bytes may differ with the encoder, their pixels may not).
    const std::vector<uint8_t> made = BuiltinImageMaker_Table();
    const uint8_t* table = BuiltinImages_Table();
    ASSERT_EQ(Word(table), Word(made.data()));
    for (uint32_t i = 0; i < Word(made.data()); ++i) {
        SCOPED_TRACE(i);
        const uint32_t size = Word(table + 4 + 8 * i);
        const uint32_t offset = Word(table + 8 + 8 * i);
        const uint32_t madeSize = Word(made.data() + 4 + 8 * i);
        const uint32_t madeOffset = Word(made.data() + 8 + 8 * i);
        // The sum is taken in 64 bits so that it cannot wrap, and is checked before the page is
        // read from the vector.
        ASSERT_LE(uint64_t(madeOffset) + madeSize, made.size());
        const uint8_t* page = table + offset;
        const uint8_t* madePage = made.data() + madeOffset;
        // Raw pages must agree byte for byte, in size and in place. PNG pages go on to the pixel
        // comparison, as their encoded length is free to differ.
        if (std::memcmp(madePage, "RAW ", 4) == 0) {
            ASSERT_EQ(size, madeSize);
            EXPECT_EQ(offset, madeOffset);
            EXPECT_EQ(std::memcmp(page, madePage, size), 0);
            continue;
        }
        int width = 0, height = 0, madeWidth = 0, madeHeight = 0;
        const std::vector<uint8_t> pixels = DecodedPixels(page, size, &width, &height);
        const std::vector<uint8_t> madePixels = DecodedPixels(madePage, madeSize, &madeWidth, &madeHeight);
        // Two failed decodes would both be empty and compare equal, so an empty result has to end
        // the test here.
        ASSERT_FALSE(madePixels.empty());
        EXPECT_EQ(width, madeWidth);
        EXPECT_EQ(height, madeHeight);
        EXPECT_TRUE(pixels == madePixels);
    }
}

// Alpha at a texel of a "RAW " page of the table.
uint8_t Alpha(int entry, int x, int y)
{
    const uint8_t* table = BuiltinImages_Table();
    const uint8_t* page = table + Word(table + 8 + 8 * entry);
    // Skips the 16-byte header, then takes the fourth byte of the pixel. At (32, 32) of a 64-wide
    // page that is 16 + (32 x 64 + 32) x 4 + 3 = 8339.
    return page[16 + (size_t(y) * Word(page + 4) + size_t(x)) * 4 + 3];
}

TEST(BuiltinImages, ShapesAndFontAreDrawn)
{
    // Shapes: 1 pixel, 2 disk, 3 square.
    EXPECT_EQ(Alpha(2, 32, 32), 255);
    EXPECT_EQ(Alpha(2, 0, 0), 0);
    // The corner tells the square from the disk, whose corner is clear, while the centre is set in
    // both.
    EXPECT_EQ(Alpha(3, 0, 0), 255);
    EXPECT_EQ(Alpha(1, 32, 32), 255);
    EXPECT_EQ(Alpha(1, 10, 32), 0);

    const uint8_t* glyphs = BuiltinImages_DebugFontGlyphs();
    // Each character code has four bytes: x, y, width and height of its box. '@' is 64, so its
    // record starts at byte 256 and its cell at x = 0, y = 64.
    const uint8_t* at = glyphs + '@' * 4;
    EXPECT_EQ(at[0], ('@' % 16) * 16);
    EXPECT_EQ(at[1], ('@' / 16) * 16);
    EXPECT_GT(at[2], 0);
    EXPECT_GT(at[3], 0);
    // The glyph has set texels inside its box and none outside it.
    int inside = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Walks the whole 16 x 16 cell, so stray texels beside the glyph's box are found too.
            const uint8_t a = Alpha(kBuiltinDebugFont, at[0] + x, at[1] + y);
            if (x < at[2] && y < at[3]) {
                inside += a != 0;
            } else {
                EXPECT_EQ(a, 0);
            }
        }
    EXPECT_GT(inside, 0);
    // No glyph for control codes or past the drawn range.
    EXPECT_EQ(glyphs[10 * 4 + 2], 0);
    // A width of 0 marks a code without a glyph; the last record of the array is one.
    EXPECT_EQ(glyphs[(kDebugFontGlyphCount - 1) * 4 + 2], 0);
}

} // namespace
