#include "sprite/ReadJPEG.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "core/Error.h"
#include "sprite/Qoi.h"

namespace {

// 16 x 8 pixels: two flat 8 x 8 blocks, which a quality-100 JPEG reproduces exactly.
Bytes TwoBlocks(const Bytes& left, const Bytes& right)
{
    Bytes samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const Bytes& s = x < 8 ? left : right;
            samples.insert(samples.end(), s.begin(), s.end());
        }
    return samples;
}

TEST(ReadJPEG, DecodesGreyRGBAndCMYK)
{
    struct Case {
        const char* name;
        int colourSpace;
        Bytes left, right;
        Bytes expectedLeft, expectedRight;
    };
    const Case cases[] = {
        {"grey becomes grey RGB with alpha 255", 1, {40}, {200}, {40, 40, 40, 255}, {200, 200, 200, 255}},
        {"RGB gets alpha 255", 2, {200, 100, 50}, {10, 250, 128}, {200, 100, 50, 255}, {10, 250, 128, 255}},
        {"CMYK keeps its four ink bytes", 4, {1, 2, 3, 4}, {250, 128, 64, 32}, {1, 2, 3, 4}, {250, 128, 64, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = TestJpeg_Encode(16, 8, c.colourSpace, TwoBlocks(c.left, c.right));
        int width = 0;
        int height = 0;
        uint8_t* pixels = ReadJPEG(jpeg.data(), uint32_t(jpeg.size()), &width, &height);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 8);
        EXPECT_EQ(TestImage_Describe(pixels, 1), TestImage_Describe(c.expectedLeft.data(), 1));
        EXPECT_EQ(TestImage_Describe(pixels + (7 * 16 + 15) * 4, 1), TestImage_Describe(c.expectedRight.data(), 1));
        ImageData_Free(pixels);
    }
}

// A start of image, a baseline frame header of the given size with one grey component and the
// start of its scan, and no data: all that libjpeg reads before the output could be allocated.
Bytes FrameHeaderOnly(int width, int height)
{
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
            uint8_t(width), 1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
}

TEST(ReadJPEG, LibraryErrorsAreRaisedAfterLeavingLibjpeg)
{
    const Bytes good = TestJpeg_Encode(16, 8, 2, TwoBlocks({1, 2, 3}, {4, 5, 6}));
    Bytes badPrecision = good;
    for (size_t i = 0; i + 4 < badPrecision.size(); ++i)
        if (badPrecision[i] == 0xFF && badPrecision[i + 1] == 0xC0) {
            badPrecision[i + 4] = 12; // the frame header's sample precision
            break;
        }
    Bytes tablesFirst = {0xFF, 0xD8, 0xFF, 0xD9};
    const Bytes large = FrameHeaderOnly(30000, 30000);
    tablesFirst.insert(tablesFirst.end(), large.begin(), large.end());
    struct Case {
        const char* name;
        Bytes data;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "Premature end of input file"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, "Not a JPEG file: starts with 0x47 0x49"},
        {"SOI only", {0xFF, 0xD8}, "Premature end of input file"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 100), "Premature end of input file"},
        {"cut inside the scan", Bytes(good.begin(), good.end() - 40), "Premature end of input file"},
        {"unsupported precision", badPrecision, "Unsupported JPEG data precision 12"},
        {"a side past the limit", FrameHeaderOnly(16385, 8), "JPEG image of 16385 x 8 pixels is larger than allowed"},
        {"a side past a smaller device's limit", FrameHeaderOnly(9000, 9000),
         "JPEG image of 9000 x 9000 pixels is larger than allowed"},
        // The frame after a datastream of tables only is held to the limit as well.
        {"a tables-only datastream, then a frame past the limit", tablesFirst,
         "JPEG image of 30000 x 30000 pixels is larger than allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 9,000 a side is within 16,384 but past the 8,192 of a device of feature level 0xA000.
        const TextureLimitScope limit(std::strstr(c.name, "smaller device") != nullptr ? 0xA000 : 0);
        // An empty input still has a pointer, so that it reaches libjpeg.
        const uint8_t* data = c.data.empty() ? good.data() : c.data.data();
        int width = 0;
        int height = 0;
        try {
            ReadJPEG(data, uint32_t(c.data.size()), &width, &height);
            ADD_FAILURE() << "no error raised";
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // With errors suppressed the raise returns and the decode gives nothing.
        ErrorSuppressionScope suppress;
        EXPECT_EQ(ReadJPEG(data, uint32_t(c.data.size()), &width, &height), nullptr);
        EXPECT_TRUE(suppress.Seen());
    }
}

} // namespace
