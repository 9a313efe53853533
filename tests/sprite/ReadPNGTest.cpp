/*
 * Builds PNGs in memory and checks the pixels, sizes, console text and null results that the
 * reader gives for them. ReadPNG_Decode returns pixels held by a shared decoder until
 * ReadPNG_FreeContext, while ReadPNG fills a buffer that the caller puts in a PNGReadContext. That
 * shared image and the global texture scale outlive a single call, so the tests that decode open a
 * DecoderScope first. Broken inputs are made from good files by cutting, flipping bits or splicing
 * in a chunk.
 */
#include "sprite/ReadPNG.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <zlib.h>

#include "../support/ClaimingPng.h"
#include "ImageTestSupport.h"
#include "core/Console.h"
#include "sprite/Image.h"
#include "sprite/WritePNG.h"

namespace {

// Releases the shared decoder's image and restores the texture scale when a test ends.
struct DecoderScope {
    // A failed ASSERT returns from the test at once, and the destructor still runs then. The tests
    // declare the scope first, so it is destroyed after their other locals.
    ~DecoderScope()
    {
        ReadPNG_FreeContext();
        Image_SetGlobalTextureScale(1);
    }
};

// The samples are the bytes as a PNG row packs them: two per sample at 16 bits, high byte first,
// and several pixels to a byte below 8 bits.
PngSpec Spec(int width, int height, int colourType, int bitDepth, Bytes samples)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = colourType;
    spec.bitDepth = bitDepth;
    spec.samples = std::move(samples);
    return spec;
}

// The tests take the pixel count from expected.size() / 4, so expected must hold exactly width x
// height x 4 bytes of the spec's image.
struct DecodeCase {
    const char* name;
    PngSpec spec;
    Bytes expected; // RGBA
};

std::vector<DecodeCase> DecodeCases()
{
    std::vector<DecodeCase> cases;
    cases.push_back({"RGBA keeps its alpha and gets no filler",
                     Spec(2, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}});
    cases.push_back({"RGB gets alpha 255",
                     Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}),
                     {10, 20, 30, 255, 40, 50, 60, 255}});
    cases.push_back(
        {"grey becomes grey RGB", Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}), {7, 7, 7, 255, 200, 200, 200, 255}});
    cases.push_back({"grey with alpha",
                     Spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 0, 200, 99}),
                     {7, 7, 7, 0, 200, 200, 200, 99}});
    {
        // The samples are indices into the palette's RGB triples, so the three pixels come out
        // red, green and blue.
        PngSpec spec = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
        spec.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        cases.push_back(
            {"palette without transparency is opaque", spec, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}});
        spec.trns = {0, 128}; // the third entry has no alpha given: opaque
        cases.push_back(
            {"palette with transparency keeps per-entry alpha", spec, {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}});
    }
    {
        // Pixels are packed from the high bits down: 00, 01, 10, 11 are indices 0 to 3, and the
        // whole row fits in one byte.
        PngSpec spec = Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011});
        spec.palette = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        cases.push_back({"2-bit palette", spec, {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}});
    }
    // 16-bit samples are v * 257, which both stripping and scaling bring back to v.
    cases.push_back(
        {"16-bit RGBA", Spec(1, 1, PNG_COLOR_TYPE_RGBA, 16, {10, 10, 20, 20, 30, 30, 40, 40}), {10, 20, 30, 40}});
    cases.push_back({"16-bit RGB", Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {10, 10, 20, 20, 30, 30}), {10, 20, 30, 255}});
    cases.push_back({"16-bit grey",
                     Spec(2, 1, PNG_COLOR_TYPE_GRAY, 16, {99, 99, 255, 255}),
                     {99, 99, 99, 255, 255, 255, 255, 255}});
    cases.push_back(
        {"16-bit grey with alpha", Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {99, 99, 5, 5}), {99, 99, 99, 5}});
    // The top three bits, 1, 0, 1, are the pixels and the other five are padding. A set bit must
    // widen to 255, not stay 1.
    cases.push_back({"1-bit grey",
                     Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
                     {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
    // Two-bit greys spread over the full range by a factor of 85: 0, 1, 2, 3 become 0, 85, 170,
    // 255.
    cases.push_back({"2-bit grey",
                     Spec(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}),
                     {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
    // The high nibble comes first. Each is multiplied by 17, so 1 gives 17 and 15 gives 255.
    cases.push_back({"4-bit grey", Spec(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x1F}), {17, 17, 17, 255, 255, 255, 255, 255}});
    {
        PngSpec spec = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200});
        // A grey image names one transparent value, and only the first entry of trnsColour is set
        // for it. The matching pixel keeps its grey of 200 and loses just its alpha.
        spec.hasTrnsColour = true;
        spec.trnsColour[0] = 200;
        cases.push_back({"grey with a transparent grey", spec, {7, 7, 7, 255, 200, 200, 200, 0}});
    }
    {
        PngSpec spec = Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
        spec.hasTrnsColour = true;
        spec.trnsColour[0] = 4;
        spec.trnsColour[1] = 5;
        spec.trnsColour[2] = 6;
        cases.push_back({"RGB with a transparent colour", spec, {1, 2, 3, 255, 4, 5, 6, 0}});
    }
    {
        // 5 x 5 is the smallest square in which all seven passes of PNG interlacing hold a pixel;
        // at 4 x 4 the second pass, which starts at column 4, would be empty. The samples are
        // already RGBA, so they serve as the expected result too.
        PngSpec spec = Spec(5, 5, PNG_COLOR_TYPE_RGBA, 8, TestImage_Pattern(5, 5, 3));
        spec.interlaced = true;
        cases.push_back({"interlaced", spec, spec.samples});
    }
    return cases;
}

// Each case is decoded twice, through the shared decoder and through a context with the caller's
// own buffer, and both must give the same bytes.
TEST(ReadPNG, DecodesEveryColourTypeAndDepthToRGBA)
{
    DecoderScope scope;
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes png = TestPng_Encode(c.spec);
        ASSERT_FALSE(png.empty());
        const size_t pixels = c.expected.size() / 4;

        int width = 0;
        int height = 0;
        const uint8_t* decoded = ReadPNG_Decode(png.data(), uint32_t(png.size()), &width, &height, false);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(width, c.spec.width);
        EXPECT_EQ(height, c.spec.height);
        EXPECT_EQ(TestImage_Describe(decoded, pixels), TestImage_Describe(c.expected.data(), pixels));
        // The decoded pointer refers to the shared decoder's image, so the comparison has to come
        // before this call.
        ReadPNG_FreeContext();

        // The decode jobs read the header first and decode into a buffer of exactly w x h x 4.
        PNGReadContext info;
        info.data = png.data();
        info.length = uint32_t(png.size());
        // The size from the header alone must match the buffer that the second context gets, since
        // the decode writes into memory sized beforehand.
        ASSERT_EQ(ReadPNG_ReadInfo(&info), 1);
        EXPECT_EQ(info.width * info.height * 4, c.expected.size());
        PNGReadContext_Release(&info, false);
        Bytes buffer(c.expected.size());
        PNGReadContext ctx;
        ctx.data = png.data();
        ctx.length = uint32_t(png.size());
        // The vector owns this memory. It is compared after the context is released, so the
        // release has to leave a caller's buffer alone.
        ctx.pixels = buffer.data();
        ASSERT_EQ(ReadPNG(&ctx), 1);
        PNGReadContext_Release(&ctx, true);
        EXPECT_EQ(buffer, c.expected);
    }
}

// A failed decode returns null, sets both sizes to -1 and logs one general line. Input that fails
// the signature check logs "Not a PNG" before it.
TEST(ReadPNG, BadInputFailsWithMessages)
{
    DecoderScope scope;
    const Bytes pixels = TestImage_Pattern(16, 16, 9);
    Bytes good;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 16, 16, &good));
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x55; // inside the image data: a CRC or zlib error
    Bytes badHeader = good;
    badHeader[20] ^= 0x01; // the width in IHDR, no longer matching its CRC

    struct Case {
        const char* name;
        Bytes data;
        bool badSignature;
    };
    // The signature is 8 bytes long, so five bytes cannot pass it while exactly eight do and then
    // fail for want of a header. The end chunk is 12 bytes: length, type and CRC of four each,
    // with no data.
    const Case cases[] = {
        {"empty", {}, true},
        {"shorter than the signature", Bytes(good.begin(), good.begin() + 5), true},
        {"another format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, true},
        {"signature only", Bytes(good.begin(), good.begin() + 8), false},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20), false},
        {"cut inside the image data", Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), false},
        {"cut before the end chunk", Bytes(good.begin(), good.end() - 12), false},
        {"damaged image data", corrupt, false},
        {"damaged header", badHeader, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole console;
        ConsoleRedirect redirect(g_DebugConsole, &console);
        // Starting from 0 shows that the decoder itself writes the -1 expected on failure.
        int width = 0;
        int height = 0;
        const uint8_t* decoded = ReadPNG_Decode(c.data.data(), uint32_t(c.data.size()), &width, &height, false);
        // The end chunk is never read, so a file cut just before it still decodes.
        if (std::strcmp(c.name, "cut before the end chunk") == 0) {
            EXPECT_NE(decoded, nullptr);
            // The decoded image stays in the shared decoder here. The next case, with damaged
            // data, must still return null and not this older image.
            continue;
        }
        EXPECT_EQ(decoded, nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        EXPECT_EQ(console.GetText(),
                  std::string(c.badSignature ? "Not a PNG\n" : "") + "ReadPNG :: a PNG error occured\n");
    }
}

// Inserts a chunk after the header chunk; its length field may claim more than it holds.
Bytes WithChunk(const Bytes& png, const char* type, const Bytes& data, uint32_t claimedLength)
{
    // A chunk is a big-endian length, a four-letter type, the data and a CRC. Only the length
    // comes from claimedLength; the data goes in at its real size.
    Bytes chunk = {uint8_t(claimedLength >> 24), uint8_t(claimedLength >> 16), uint8_t(claimedLength >> 8),
                   uint8_t(claimedLength)};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, so it starts 4 bytes in. A false
    // length therefore leaves the checksum itself correct for the bytes present.
    const uLong crc = crc32(0, chunk.data() + 4, uInt(4 + data.size()));
    chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    // 8 bytes of signature, then the header chunk: 4 of length, 4 of type, 13 of data and 4 of
    // CRC, 33 in all.
    Bytes out(png.begin(), png.begin() + 33); // signature and IHDR
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// The chunks that decode must leave the pixels untouched; a gamma that was applied, for instance,
// would change them.
TEST(ReadPNG, AncillaryChunksAreSkippedUnread)
{
    DecoderScope scope;
    const Bytes pixels = TestImage_Pattern(4, 4, 8);
    Bytes png;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 4, 4, &png));
    // The gamma chunk stores its value times 100,000: 0x7530 is 30,000, or 0.3, far enough from
    // usual values that applying it would show.
    const Bytes gamma = {0, 0, 0x75, 0x30};
    const Bytes text = {'k', 0, 'v'};
    struct Case {
        const char* name;
        Bytes data;
        bool decodes;
    };
    // 0x73737373 is 1,936,946,035, still below the 2^31 - 1 that PNG allows for a chunk length, so
    // the length is not refused for its range alone.
    const Case cases[] = {
        {"gamma", WithChunk(png, "gAMA", gamma, 4), true},
        {"text", WithChunk(png, "tEXt", text, 3), true},
        {"private chunk", WithChunk(png, "prVt", text, 3), true},
        // The chunk claims almost 2 GB but the file ends: a failure, without a 2 GB buffer.
        {"suggested palette claiming 2 GB", WithChunk(png, "sPLT", text, 0x73737373), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        const uint8_t* decoded = ReadPNG_Decode(c.data.data(), uint32_t(c.data.size()), &width, &height, false);
        EXPECT_EQ(decoded != nullptr, c.decodes);
        if (decoded) {
            EXPECT_EQ(Bytes(decoded, decoded + pixels.size()), pixels);
        }
        // Also reached after the failing case, when the decode has returned no image.
        ReadPNG_FreeContext();
    }
}

// The images differ in both sides and in byte count, 16 against 12, so a size or buffer kept from
// the first would show up. The first pointer is only tested for null, as the second decode
// replaces its image.
TEST(ReadPNG, SecondDecodeWithoutReleaseGivesTheNewImage)
{
    DecoderScope scope;
    const Bytes first = TestImage_Pattern(2, 2, 1);
    const Bytes second = TestImage_Pattern(3, 1, 2);
    Bytes firstPng;
    Bytes secondPng;
    ASSERT_TRUE(WritePNG_ToMemory(first.data(), 2, 2, &firstPng));
    ASSERT_TRUE(WritePNG_ToMemory(second.data(), 3, 1, &secondPng));

    int width = 0;
    int height = 0;
    ASSERT_NE(ReadPNG_Decode(firstPng.data(), uint32_t(firstPng.size()), &width, &height, false), nullptr);
    const uint8_t* decoded = ReadPNG_Decode(secondPng.data(), uint32_t(secondPng.size()), &width, &height, false);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(Bytes(decoded, decoded + second.size()), second);
}

TEST(ReadPNG, TextureScaleHalvesOnlyWhenAllowed)
{
    DecoderScope scope;
    struct Case {
        const char* name;
        int width, height, scale;
        bool allow;
        int expectedWidth, expectedHeight;
    };
    // The scale sets how many times both sides are halved, by whole powers of two: 4 halves twice
    // and 3 only once. Halving ends once either side is below 2, so 16 x 2 at scale 8 stops at 8 x
    // 1 after one step.
    const Case cases[] = {
        {"scale 4 quarters", 16, 8, 4, true, 4, 2},
        {"scale 4 not allowed", 16, 8, 4, false, 16, 8},
        {"scale 3 halves once", 16, 8, 3, true, 8, 4},
        {"scale 8 stops at a side below 2", 16, 2, 8, true, 8, 1},
        {"one pixel wide is never halved", 1, 16, 4, true, 1, 16},
        {"odd sizes round down", 7, 5, 2, true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes pixels = TestImage_Pattern(c.width, c.height, 5);
        Bytes png;
        ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), c.width, c.height, &png));
        // This is global and stays set for later decodes; the scope puts it back to 1 at the end.
        // It has to be set before the decode, which is where the image shrinks.
        Image_SetGlobalTextureScale(c.scale);
        int width = 0;
        int height = 0;
        ASSERT_NE(ReadPNG_Decode(png.data(), uint32_t(png.size()), &width, &height, c.allow), nullptr);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        ReadPNG_FreeContext();
    }
}

TEST(ReadPNG, AHeaderPastTheSizeRuleIsRefusedBeforeAnyPixelIsAllocated)
{
    DecoderScope scope;
    struct Case {
        const char* name;
        uint32_t width, height;
        int32_t deviceLimit; // 0: no device, 16,384
        bool allowed;
    };
    // 100,000 a side would need 40,000,000,000 bytes of RGBA. The last case is within 16,384 but
    // past the 8,192 of the lower device level, so it fails only while that limit is in force.
    const Case cases[] = {
        {"100,000 a side", 100000, 100000, 0, false},
        {"one side past 16,384", 16385, 1, 0, false},
        {"within the rule", 16384, 1, 0, true},
        {"past a smaller device's limit", 9000, 9000, 0xA000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureLimitScope limit(c.deviceLimit);
        const Bytes png = TestPng_ClaimingSize(c.width, c.height);
        TErrStreamConsole console;
        // The later comparison takes in all that is written from here on, so reading the size and
        // asking the size rule must log nothing.
        ConsoleRedirect redirect(g_DebugConsole, &console);
        int width = 0, height = 0;
        // The header alone is read for the size, whatever it claims.
        EXPECT_TRUE(ReadPNG_GetSize(png.data(), uint32_t(png.size()), &width, &height));
        EXPECT_EQ(width, int(c.width));
        EXPECT_EQ(Image_OutsideSizeAllowed(c.width, c.height), c.allowed);
        // Null is expected even for the size within the rule, so it does not tell a refusal apart.
        // The console text checked below does that for the refused sizes.
        EXPECT_EQ(ReadPNG_Decode(png.data(), uint32_t(png.size()), &width, &height, false), nullptr);
        if (!c.allowed) {
            EXPECT_EQ(console.GetText(), "ReadPNG :: an image of " + std::to_string(c.width) + " x " +
                                             std::to_string(c.height) +
                                             " pixels is larger than allowed\nReadPNG :: a PNG error occured\n");
        }
        ReadPNG_FreeContext();
    }
}

// The width and height sit at the front of the header chunk, so a caller can learn them from the
// first bytes of a file.
TEST(ReadPNG, GetSizeReadsTheHeaderOnly)
{
    const Bytes pixels = TestImage_Pattern(9, 4, 1);
    Bytes png;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 9, 4, &png));
    int width = 0;
    int height = 0;
    // Signature, header chunk and the next chunk's length and type: no image data.
    EXPECT_TRUE(ReadPNG_GetSize(png.data(), 41, &width, &height));
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 4);

    TErrStreamConsole console;
    ConsoleRedirect redirect(g_DebugConsole, &console);
    // Twenty bytes end right after the width, before the height. Both sizes must turn to -1,
    // replacing the 9 and 4 left by the call above, so that no half-read size gets out.
    EXPECT_FALSE(ReadPNG_GetSize(png.data(), 20, &width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

} // namespace
