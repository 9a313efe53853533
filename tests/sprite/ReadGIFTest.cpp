/*
 * Feeds small GIFs, encoded in memory, to ReadGIF and compares the RGBA result with bytes written
 * out by hand. The good cases start from one 2 x 2 image and change a few fields of its GifSpec,
 * which TestGif_Encode turns into a file and Decode reads back. The bad cases expect a null result
 * and check the exact text that reaches g_DebugConsole, which is redirected for each case.
 */
#include "sprite/ReadGIF.h"

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "core/Console.h"
#include "sprite/Qoi.h"

namespace {

// Copies the pixels into a vector and frees the decoder's buffer at once, so callers own nothing.
// A null result becomes an empty vector, which then differs from the expected bytes.
Bytes Decode(const Bytes& gif, int* width, int* height)
{
    uint8_t* pixels = ReadGIF(gif.data(), uint32_t(gif.size()), width, height);
    if (!pixels) return {};
    // The casts make the product a size_t before anything is multiplied; a 2 x 2 screen copies 16
    // bytes.
    Bytes out(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    ImageData_Free(pixels);
    return out;
}

const Bytes kFourColours = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// The raster names each of the four colours once, row by row, so a pixel's position equals its
// index: index 2 is the lower left pixel, 70, 80, 90.
GifSpec TwoByTwo()
{
    GifSpec spec;
    spec.screenWidth = 2;
    spec.screenHeight = 2;
    spec.width = 2;
    spec.height = 2;
    spec.globalMap = kFourColours;
    spec.raster = {0, 1, 2, 3};
    return spec;
}

TEST(ReadGIF, DecodesTheFirstFrame)
{
    struct Case {
        const char* name;
        GifSpec spec;
        Bytes expected;
    };
    std::vector<Case> cases;
    cases.push_back({"global map, no transparency",
                     TwoByTwo(),
                     {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}});
    {
        GifSpec spec = TwoByTwo();
        spec.localMap = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        cases.push_back({"the frame's own map wins", spec, {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}});
    }
    {
        GifSpec spec = TwoByTwo();
        // The lowest bit of the first byte turns transparency on and the last byte is the
        // transparent index. Pixel 2 keeps its colour 70, 80, 90 and only its alpha drops to 0.
        spec.controlBlocks = {{0x01, 0, 0, 2}};
        cases.push_back(
            {"transparent index", spec, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0, 100, 110, 120, 255}});
        spec.controlBlocks = {{0x00, 0, 0, 2}};
        cases.push_back({"transparency bit clear: no transparent pixels",
                         spec,
                         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}});
        // Index 0 from the second block replaces index 2 from the first, so pixel 2 is opaque
        // again.
        spec.controlBlocks = {{0x01, 0, 0, 2}, {0x01, 0, 0, 0}};
        cases.push_back({"a later control block overrides",
                         spec,
                         {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}});
    }
    {
        GifSpec spec = TwoByTwo();
        spec.screenWidth = 3;
        spec.screenHeight = 3;
        // Screen pixels that the frame does not cover stay 0, 0, 0, 0. The frame's first pixel
        // lands at (1, 1), byte (1 * 3 + 1) * 4 = 16.
        spec.left = 1;
        spec.top = 1;
        cases.push_back({"a smaller frame sits at its offset",
                         spec,
                         {0,  0,   0,  0,  0,  0,   0, 0, 0, 0, 0,  0,  0,  0,   0,   0,   10,  20,
                          30, 255, 40, 50, 60, 255, 0, 0, 0, 0, 70, 80, 90, 255, 100, 110, 120, 255}});
        // The offset of (1, 1) is still set, so only the frame's first pixel falls on the 2 x 2
        // screen, in its last four bytes.
        spec.screenWidth = 2;
        spec.screenHeight = 2;
        cases.push_back(
            {"a frame reaching past the screen is cut", spec, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 255}});
    }
    {
        GifSpec spec = TwoByTwo();
        spec.shrinkGlobalMapTo = 2;
        cases.push_back({"indices past the colour map leave the pixel empty",
                         spec,
                         {10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0, 0, 0, 0, 0}});
        spec.shrinkGlobalMapTo = 0;
        cases.push_back({"no colour map at all gives an empty image", spec, Bytes(16, 0)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes gif = TestGif_Encode(c.spec);
        int width = 0;
        int height = 0;
        const Bytes pixels = Decode(gif, &width, &height);
        // The reported size is the screen's, not the frame's: the 2 x 2 frame at an offset gives 3
        // x 3.
        EXPECT_EQ(width, c.spec.screenWidth);
        EXPECT_EQ(height, c.spec.screenHeight);
        EXPECT_EQ(TestImage_Describe(pixels.data(), pixels.size() / 4),
                  TestImage_Describe(c.expected.data(), c.expected.size() / 4));
    }
}

// Only the claimed screen grows; the frame stays 2 x 2, so the file is tiny whatever size it
// announces.
GifSpec OnAScreenOf(int width, int height)
{
    GifSpec spec = TwoByTwo();
    spec.screenWidth = width;
    spec.screenHeight = height;
    return spec;
}

TEST(ReadGIF, BadInputFails)
{
    const Bytes good = TestGif_Encode(TwoByTwo());
    const char* const readError = "ReadGIF :: a GIF error occured\n";
    struct Case {
        const char* name;
        Bytes data;
        const char* message; // past the header, the failure is reported
    };
    // Six bytes of signature, seven of screen descriptor and twelve for the four-colour map make
    // 25, so the "no frame" input ends just before the image. 16385 is one past the side limit of
    // 16384.
    const Case cases[] = {
        {"empty", {}, ""},
        {"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"header only", Bytes(good.begin(), good.begin() + 6), ""},
        {"cut inside the frame", Bytes(good.begin(), good.end() - 6), readError},
        {"no frame", Bytes(good.begin(), good.begin() + 25), readError},
        {"a screen side past the limit", TestGif_Encode(OnAScreenOf(16385, 2)),
         "ReadGIF :: a screen of 16385 x 2 pixels is larger than allowed\n"},
        {"a screen of more pixels than allowed", TestGif_Encode(OnAScreenOf(65535, 65535)),
         "ReadGIF :: a screen of 65535 x 65535 pixels is larger than allowed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole console;
        // Declared after the console it points to, so it is destroyed first. Both are new in each
        // turn, so the text compared holds this case's output alone.
        ConsoleRedirect redirect(g_DebugConsole, &console);
        int width = 0;
        int height = 0;
        EXPECT_EQ(ReadGIF(c.data.data(), uint32_t(c.data.size()), &width, &height), nullptr);
        EXPECT_EQ(console.GetText(), c.message);
    }
}

} // namespace
