/*
 * Checks the decoder for plain "fioq" and bzip2-packed "2zoq" blocks against hand-written op
 * bytes, and the encoders by round trip. Fioq puts a 12-byte header before the ops, Pack
 * compresses such a block behind a second header, and Decode copies the decoded pixels into a
 * vector and frees the original. A failed decode shows as an empty vector with both sizes set to
 * -1.
 */
#include "sprite/Qoi.h"

#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "sprite/QoiEncode.h"

namespace {

// A "fioq" block around a hand-written op stream; the unread word at offset 8 holds junk.
Bytes Fioq(int width, int height, const Bytes& ops)
{
    // Sizes are 16-bit little-endian: 16385 (0x4001) is stored as 0x01, 0x40.
    Bytes block = {'f',  'i',  'o',  'q', uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                   0xEF, 0xBE, 0xAD, 0xDE};
    block.insert(block.end(), ops.begin(), ops.end());
    return block;
}

// The outer size and declaredSize are taken as given, not read from inner, so tests can make them
// disagree with the block inside.
Bytes Pack(const Bytes& inner, int width, int height, uint32_t declaredSize)
{
    Bytes block = {'2',
                   'z',
                   'o',
                   'q',
                   uint8_t(width),
                   uint8_t(width >> 8),
                   uint8_t(height),
                   uint8_t(height >> 8),
                   uint8_t(declaredSize),
                   uint8_t(declaredSize >> 8),
                   uint8_t(declaredSize >> 16),
                   uint8_t(declaredSize >> 24)};
    // Room for the worst case: bzip2 asks for the input size plus 1% and 600 bytes. The call
    // replaces this value with the real length, and only that many bytes are appended.
    unsigned int packedLength = unsigned(inner.size() * 2 + 600);
    Bytes packed(packedLength);
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &packedLength,
                                       const_cast<char*>(reinterpret_cast<const char*>(inner.data())),
                                       unsigned(inner.size()), 9, 0, 0),
              BZ_OK);
    block.insert(block.end(), packed.begin(), packed.begin() + packedLength);
    return block;
}

Bytes Repeat(int count, Bytes pixel)
{
    Bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// Decodes and returns the pixels, or an empty vector on failure.
Bytes Decode(const Bytes& block, int* width = nullptr, int* height = nullptr)
{
    int w = 0;
    int h = 0;
    uint8_t* pixels = DecodeQoiTexture(block.data(), uint32_t(block.size()), &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    // Comes after the sizes are handed out, so callers can check for -1, and before the copy,
    // whose length would be meaningless with those sizes.
    if (!pixels) return {};
    Bytes out(pixels, pixels + size_t(w) * size_t(h) * 4);
    ImageData_Free(pixels);
    return out;
}

// Difference fields are two's complement: two bits cover -2 to 1, four bits -8 to 7 and five bits
// -16 to 15. In 0xAA each field is binary 10, or -2, so 0 becomes 254. Alpha keeps its value
// unless an op names it.
TEST(Qoi, OpsDecodeAsDocumented)
{
    struct Case {
        const char* name;
        int width;
        Bytes ops;
        Bytes expected;
    };
    // The current pixel before any op is opaque black, while the index entries start as all zeros.
    const Bytes start = {0, 0, 0, 255};
    // A short run writes its low five bits plus 1, so 0x5F gives 32. A long run writes n * 256 + m
    // + 33: 31 * 256 + 255 + 33 = 8224. Literal ops carry a flag for each channel in the low four
    // bits, red highest, so 0xFA is followed by red and blue only. An index op names its slot in
    // the low six bits: 0x38 is slot 56, which is where {7, 0, 0, 255} lands, as (7 ^ 0 ^ 0 ^ 255)
    // & 63 = 56.
    const Case cases[] = {
        {"a first run writes the start pixel without indexing it; index ops start at zero",
         2,
         {0x40, 0x3F},
         {0, 0, 0, 255, 0, 0, 0, 0}},
        {"short run of 32", 32, {0x5F}, Repeat(32, start)},
        {"long run n 0, m 0 writes 33", 33, {0x60, 0x00}, Repeat(33, start)},
        {"long run n 31, m 255 writes 8224", 8224, {0x7F, 0xFF}, Repeat(8224, start)},
        {"2-bit differences of 10 subtract 2", 1, {0xAA}, {254, 254, 254, 255}},
        {"2-bit differences wrap past 255",
         2,
         {0xF8, 255, 0x80 | (1 << 4) | (2 << 2) | 3},
         {255, 0, 0, 255, 0, 254, 255, 255}},
        {"5- and 4-bit differences at their limits",
         2,
         {0xC0 | 0x0F, 0x87, 0xC0 | 0x10, 0x00},
         {15, 248, 7, 255, 255, 248, 7, 255}},
        {"5-bit differences of all four channels", 1, {0xE8, 0x3F, 0xE1}, {240, 15, 255, 0}},
        {"literal red and blue", 1, {0xFA, 10, 30}, {10, 0, 30, 255}},
        {"literal of all four", 1, {0xFF, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"literal with no flags writes the pixel again", 2, {0xF8, 9, 0xF0}, {9, 0, 0, 255, 9, 0, 0, 255}},
        {"difference and literal ops store into the index",
         3,
         {0xF8, 7, 0xF8, 9, 0x38},
         {7, 0, 0, 255, 9, 0, 0, 255, 7, 0, 0, 255}},
        {"index ops do not store", 3, {0xF8, 7, 0x00, 0x38}, {7, 0, 0, 255, 0, 0, 0, 0, 7, 0, 0, 255}},
        {"runs repeat the current pixel", 4, {0xFF, 1, 2, 3, 4, 0x42}, Repeat(4, {1, 2, 3, 4})},
        {"bytes after the last pixel are ignored", 1, {0xAA, 0xFF, 0xFF}, {254, 254, 254, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        const Bytes pixels = Decode(Fioq(c.width, 1, c.ops), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 1);
        // Compared as text so that a mismatch prints readable pixels.
        EXPECT_EQ(TestImage_Describe(pixels.data(), pixels.size() / 4),
                  TestImage_Describe(c.expected.data(), c.expected.size() / 4));
    }
}

TEST(Qoi, MalformedBlocksFail)
{
    const Bytes onePixel = Fioq(1, 1, {0x40});
    Bytes wrongMagic = onePixel;
    wrongMagic[0] = 'x';
    // One run of 4 fills the 2 x 2 image, which makes a valid 13-byte block.
    const Bytes goodInner = Fioq(2, 2, {0x43});
    Bytes damaged = Pack(goodInner, 2, 2, uint32_t(goodInner.size()));
    // Adding 6 to the midpoint skips the 12-byte header, so the flipped byte lies halfway into the
    // bzip2 data.
    damaged[damaged.size() / 2 + 6] ^= 0xFF;
    struct Case {
        const char* name;
        Bytes block;
    };
    // The runs go just past the end: 0x42 writes 3 pixels into 2, and 0x60, 0x08 writes 8 + 33 =
    // 41 into 40. The inner images of the wrong size are valid by themselves and their 13 bytes
    // fit the declared 18, so only the disagreement with the outer header makes them fail.
    const Case cases[] = {
        {"shorter than the header", Bytes(onePixel.begin(), onePixel.begin() + 11)},
        {"unknown magic", wrongMagic},
        {"zero width", Fioq(0, 1, {0x40})},
        {"zero height", Fioq(1, 0, {0x40})},
        {"no ops", Fioq(1, 1, {})},
        {"stream ends before the image is full", Fioq(2, 1, {0x40})},
        {"short run passes the end", Fioq(2, 1, {0x42})},
        {"long run passes the end", Fioq(40, 1, {0x60, 0x08})},
        {"long run without its count", Fioq(40, 1, {0x60})},
        {"6-bit difference without its second byte", Fioq(1, 1, {0xC0})},
        {"5-bit difference without its third byte", Fioq(1, 1, {0xE0, 0x00})},
        {"literal without its bytes", Fioq(1, 1, {0xFF, 1, 2, 3})},
        {"packed: damaged bzip2 stream", damaged},
        {"packed: inner image larger than the header", Pack(Fioq(3, 2, {0x45}), 2, 2, 18)},
        {"packed: inner image smaller than the header", Pack(Fioq(1, 2, {0x41}), 2, 2, 18)},
        {"packed: inner block not fioq", Pack(Pack(goodInner, 2, 2, 0), 2, 2, 200)},
        {"packed: declared size too small", Pack(goodInner, 2, 2, uint32_t(goodInner.size() - 1))},
        {"packed: declared size below a header", Pack(goodInner, 2, 2, 4)},
        {"packed: nothing after the header", Bytes(damaged.begin(), damaged.begin() + 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        EXPECT_TRUE(Decode(c.block, &width, &height).empty());
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

// Goes through DecodeQoiImage, which applies the size rule. DecodeQoiTexture, used by Decode, does
// not: the round-trip test sends a page 65535 wide through it.
TEST(Qoi, PagesFromOutsideAreHeldToTheImageSizeRule)
{
    const Bytes inner = Fioq(2, 2, {0x43});
    struct Case {
        const char* name;
        Bytes block;
        bool decodes;
    };
    const Case cases[] = {
        {"within the rule", Fioq(2, 1, {0x41}), true},
        // Refused before the 17 GB of output are asked for.
        {"a header of 65535 x 65535", Fioq(65535, 65535, {0x40}), false},
        {"packed: a header of 16385 x 1", Pack(inner, 16385, 1, uint32_t(inner.size())), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        uint8_t* pixels = DecodeQoiImage(c.block.data(), uint32_t(c.block.size()), &width, &height);
        EXPECT_EQ(pixels != nullptr, c.decodes);
        EXPECT_EQ(width, c.decodes ? 2 : -1);
        ImageData_Free(pixels);
    }
}

TEST(Qoi, PackedBlockUnpacksToItsInnerImage)
{
    // A literal pixel and a run of 3 fill the four pixels.
    const Bytes inner = Fioq(2, 2, {0xFF, 1, 2, 3, 4, 0x42});
    // The declared size may be larger than the unpacked block: it is the room given to bzip2.
    for (uint32_t declared : {uint32_t(inner.size()), uint32_t(inner.size() + 100)}) {
        SCOPED_TRACE(declared);
        EXPECT_EQ(Decode(Pack(inner, 2, 2, declared)), Repeat(4, {1, 2, 3, 4}));
    }
}

// Red rises by 3 from one pixel to the next, too much for a 2-bit difference but within a 5-bit
// one. At each new row red and blue drop back.
Bytes Gradient(int width, int height)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t(x * 3), uint8_t(y * 2), uint8_t(x + y), 255});
    return pixels;
}

TEST(Qoi, EncoderRoundTripsExactly)
{
    struct Case {
        const char* name;
        int width, height;
        Bytes pixels;
    };
    // 9000 equal pixels exceed the 8224 that one run can write, so a second op is needed. 65535 is
    // the largest width that the 16-bit header field holds.
    const Case cases[] = {
        {"one pixel", 1, 1, {9, 8, 7, 6}},
        {"the start pixel only", 3, 1, Repeat(3, {0, 0, 0, 255})},
        {"transparent black from the index", 2, 1, Repeat(2, {0, 0, 0, 0})},
        {"noise with runs and jumps", 37, 23, TestImage_Pattern(37, 23, 4)},
        {"opaque gradient", 64, 64, Gradient(64, 64)},
        {"a run longer than one op holds", 100, 90, Repeat(9000, {5, 5, 5, 5})},
        {"widest page", 65535, 1, Repeat(65535, {1, 2, 3, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes plain = Qoi_Encode(c.pixels.data(), c.width, c.height);
        // The encoder stores the length of the op stream at offset 8, not counting the header,
        // although the decoder doesn't read that word in a plain block. Copying it into an integer
        // expects a little-endian host.
        uint32_t streamLength;
        std::memcpy(&streamLength, plain.data() + 8, 4);
        EXPECT_EQ(streamLength, plain.size() - kQoiHeaderBytes);
        int width = 0;
        int height = 0;
        EXPECT_EQ(Decode(plain, &width, &height), c.pixels);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);

        const Bytes packed = Qoi_EncodePacked(c.pixels.data(), c.width, c.height);
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(std::memcmp(packed.data(), "2zoq", 4), 0);
        EXPECT_EQ(Decode(packed), c.pixels);
    }
}

// Eight bytes are enough, four of magic and two for each size, so a block of 7 is refused. The
// refusal also overwrites the width from the earlier call with -1.
TEST(Qoi, GetSizeReadsTheHeaderWithoutCheckingTheMagic)
{
    const Bytes block = {'a', 'b', 'c', 'd', 0x34, 0x12, 0x02, 0x01};
    int width = 0;
    int height = 0;
    EXPECT_TRUE(Qoi_GetSize(block.data(), uint32_t(block.size()), &width, &height));
    EXPECT_EQ(width, 0x1234);
    EXPECT_EQ(height, 0x0102);
    EXPECT_FALSE(Qoi_GetSize(block.data(), 7, &width, &height));
    EXPECT_EQ(width, -1);
}

} // namespace
