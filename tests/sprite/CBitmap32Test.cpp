/*
 * Checks a 32-bit pixel buffer that is built from a colour, from a bitmap or from a rectangle of
 * another buffer, then changed in place and turned back into a bitmap. Most tests put known words
 * into a source bitmap, construct the buffer from it and compare the resulting words in row order.
 * A refused source or rectangle leaves an invalid buffer of size 0 x 0 instead of raising an
 * error, so validity is checked along with the pixels.
 */
#include "sprite/CBitmap32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sprite/Bitmap.h"

namespace {

using Pixels = std::vector<uint32_t>;

// Format, width and height are set before GetScanline, because the pitch and the block depend on
// them. The input must hold pitch x height bytes in the layout of the format: a 2 x 1 bitmap at 24
// bits reads 6 bytes.
std::unique_ptr<TBitmap> MakeBitmap(int32_t format, int32_t width, int32_t height, const void* pixels)
{
    auto bitmap = TBitmap_Create();
    bitmap->SetFormat(format);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* first = bitmap->GetScanline(0, &row, &pitch);
    std::memcpy(first, pixels, size_t(pitch) * size_t(height));
    return bitmap;
}

// An invalid buffer has width and height 0, so the range is empty and the result compares equal to
// an empty list.
Pixels PixelsOf(const CBitmap32& bitmap)
{
    return Pixels(bitmap.Pixels(), bitmap.Pixels() + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
}

TEST(CBitmap32, ColourConstructorRaisesSizesToOne)
{
    // Both 0 and -5 become 1. The colour 0x123456 has red 0x56 in its low byte and blue 0x12 at
    // the top; the two swap places and alpha becomes 0xFF, which gives 0xFF563412.
    CBitmap32 bitmap(0, -5, 0x123456);
    EXPECT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    // Red (the colour's low byte) goes to bits 16-23.
    EXPECT_EQ(PixelsOf(bitmap), Pixels({0xFF563412u}));
    int32_t bytes = 0;
    EXPECT_NE(bitmap.GetData(&bytes), nullptr);
    EXPECT_EQ(bytes, 4);
}

TEST(CBitmap32, ReadsBitmapsByFormat)
{
    const uint32_t withAlpha[] = {0x80112233u, 0x00445566u};
    // The first byte of a 24-bit pixel becomes the lowest byte of the word: 1, 2, 3 turn into
    // 0x030201, with alpha 0xFF added.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    const uint8_t grey[] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::unique_ptr<TBitmap> source;
        // Chooses the constructor's last argument: true keeps the alpha of a 32-bit source, false
        // makes each pixel opaque.
        bool keepAlpha;
        bool valid;
        Pixels expected;
    };
    Case cases[] = {
        {"32-bit, opaque form drops alpha",
         MakeBitmap(kBitmapFormat32, 2, 1, withAlpha),
         false,
         true,
         {0xFF112233u, 0xFF445566u}},
        {"32-bit, alpha-keeping form copies",
         MakeBitmap(kBitmapFormat32, 2, 1, withAlpha),
         true,
         true,
         {0x80112233u, 0x00445566u}},
        {"24-bit, opaque form", MakeBitmap(kBitmapFormat24, 2, 1, rgb), false, true, {0xFF030201u, 0xFF060504u}},
        {"24-bit refused by the alpha-keeping form", MakeBitmap(kBitmapFormat24, 2, 1, rgb), true, false, {}},
        {"8-bit refused", MakeBitmap(kBitmapFormat8, 4, 1, grey), false, false, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Smoothing asked without background removal changes nothing.
        CBitmap32 bitmap(c.source.get(), false, true, c.keepAlpha);
        EXPECT_EQ(bitmap.IsValid(), c.valid);
        EXPECT_EQ(PixelsOf(bitmap), c.expected);
        // Refusal must also reset the sizes, otherwise code that loops over width and height would
        // read pixels that do not exist.
        if (!c.valid) {
            EXPECT_EQ(bitmap.GetWidth(), 0);
            EXPECT_EQ(bitmap.GetHeight(), 0);
        }
    }
}

// The key is the first pixel of the last row, here index 8. Keyed pixels get alpha 0 but take over
// the colour of a solid neighbour, so filtering at the edge of a shape does not blend in magenta.
TEST(CBitmap32, RemoveBackgroundKeysTheLastRowsFirstColourAndBleedsNeighbours)
{
    const uint32_t M = 0xFFFF00FFu; // magenta, the key colour
    const uint32_t R = 0xFFFF0000u;
    const uint32_t G = 0xFF00FF00u;
    // 4 x 3; the last row begins with magenta.
    const uint32_t source[] = {M, M, M, M, M, R, G, M, M, M, M, M};
    auto bitmap32 = MakeBitmap(kBitmapFormat32, 4, 3, source);
    CBitmap32 bitmap(bitmap32.get(), true, false);
    // Transparent, with the colour of the first solid neighbour (left, right, above, below).
    const uint32_t r = R & 0xFFFFFF;
    const uint32_t g = G & 0xFFFFFF;
    const uint32_t m = M & 0xFFFFFF;
    // Only the four direct neighbours count. Pixel (1, 0) has R below it and becomes r, while the
    // corner (0, 0) touches just keyed pixels and keeps the magenta colour with alpha 0.
    EXPECT_EQ(PixelsOf(bitmap), Pixels({m, r, g, m, r, R, G, g, m, r, g, m}));

    // Smoothing takes 32 off the alpha of every pixel around a transparent one, per neighbour.
    CBitmap32 smoothed(bitmap32.get(), true, true);
    const Pixels pixels = PixelsOf(smoothed);
    // R (1, 1) has 7 transparent pixels around it (all but G), so it loses 7 x 32.
    EXPECT_EQ(pixels[5], (R & 0xFFFFFF) | uint32_t(255 - 7 * 32) << 24);
    // G at (2, 1) also has a single solid neighbour, R, so its alpha is 255 - 224 = 31 as well.
    EXPECT_EQ(pixels[6], (G & 0xFFFFFF) | uint32_t(255 - 7 * 32) << 24);
    // The alpha of a keyed pixel stays 0; the subtraction must not wrap it round to a high value.
    EXPECT_EQ(pixels[0], m);
}

TEST(CBitmap32, RectangleMustLieInside)
{
    CBitmap32 source(4, 3, 0);
    struct Case {
        int32_t x, y, width, height;
        bool valid;
    };
    // A rectangle fits when x + width and y + height stay within 4 x 3: {1, 0, 4, 3} ends at
    // column 5 and is refused. An empty rectangle is valid, so a width of 0 alone does not show a
    // refusal.
    const Case cases[] = {{0, 0, 4, 3, true},  {1, 1, 3, 2, true},   {1, 0, 4, 3, false},
                          {0, 1, 4, 3, false}, {-1, 0, 2, 2, false}, {0, 0, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        CBitmap32 part(source, c.x, c.y, c.width, c.height);
        EXPECT_EQ(part.IsValid(), c.valid);
        EXPECT_EQ(part.GetWidth(), c.valid ? c.width : 0);
    }

    const uint32_t numbered[] = {1, 2, 3, 4, 5, 6};
    auto bitmap = MakeBitmap(kBitmapFormat32, 3, 2, numbered);
    CBitmap32 whole(bitmap.get(), false, false, true);
    // The source rows are 1 2 3 and 4 5 6. Starting at column 1 and taking two columns gives 2 3
    // and then 5 6, which shows that rows are stepped by the source's width, not the part's.
    EXPECT_EQ(PixelsOf(CBitmap32(whole, 1, 0, 2, 2)), Pixels({2, 3, 5, 6}));
}

TEST(CBitmap32, ContentRect)
{
    struct Case {
        const char* name;
        CBitmap32 bitmap;
        // Left, top, right and bottom, with right and bottom being the last solid column and row
        // themselves, not one past them.
        float expected[4];
    };
    const uint32_t transparent[100] = {};
    auto clear = MakeBitmap(kBitmapFormat32, 10, 10, transparent);
    uint32_t dots[100] = {};
    // The index is y x 10 + x, so the dots lie at (3, 2) and (7, 6), the two corners of the
    // expected rectangle.
    dots[2 * 10 + 3] = 0x01000000u; // alpha 1 is solid
    dots[6 * 10 + 7] = 0xFF000000u;
    auto dotted = MakeBitmap(kBitmapFormat32, 10, 10, dots);
    auto eightBit = MakeBitmap(kBitmapFormat8, 4, 1, dots);
    // With no solid pixel the bounds come out inverted, left 9 beyond right 0. A caller can tell
    // this from the all-zero result of an invalid buffer, but must not take right - left as a
    // width.
    Case cases[] = {
        {"fully transparent", CBitmap32(clear.get(), false, false, true), {9, 9, 0, 0}},
        {"two dots", CBitmap32(dotted.get(), false, false, true), {3, 2, 7, 6}},
        {"invalid", CBitmap32(eightBit.get(), false, false), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rect = c.bitmap.GetContentRect();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i], c.expected[i]) << "value " << i;
    }
}

TEST(CBitmap32, StretchRepeatsNearestPixels)
{
    const uint32_t two[] = {0xFF000001u, 0xFF000002u};
    auto bitmap = MakeBitmap(kBitmapFormat32, 2, 1, two);
    CBitmap32 wide(bitmap.get(), false, false, true);
    wide.Stretch(4, 1);
    EXPECT_EQ(PixelsOf(wide), Pixels({0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u}));
    // Stretching to the present size must leave the pixels as they are.
    wide.Stretch(4, 1);
    EXPECT_EQ(PixelsOf(wide), Pixels({0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u}));
    int32_t bytes = 0;
    wide.GetData(&bytes);
    EXPECT_EQ(bytes, 16);
    // Shrinking to one column keeps the first pixel, and the single source row fills both new
    // rows.
    wide.Stretch(1, 2);
    EXPECT_EQ(PixelsOf(wide), Pixels({0xFF000001u, 0xFF000001u}));
}

TEST(CBitmap32, CopyAlphaFromTakesTheSmallerOfAlphaAndGrey)
{
    const uint32_t own[] = {0xFF102030u, 0x10102030u, 0xFFFFFFFFu};
    const uint32_t mask[] = {0xFF030609u, 0xFFFFFFFFu}; // grey (3 + 6 + 9) / 3 = 6, then 255
    auto ownBitmap = MakeBitmap(kBitmapFormat32, 3, 1, own);
    auto maskBitmap = MakeBitmap(kBitmapFormat32, 2, 1, mask);
    CBitmap32 bitmap(ownBitmap.get(), false, false, true);
    const CBitmap32 alpha(maskBitmap.get(), false, false, true);
    // First pixel: the smaller of 255 and 6 is 6. Second: the smaller of 0x10 and 255 is 0x10. The
    // colour bits stay untouched, and a null mask, tried below, changes nothing.
    bitmap.CopyAlphaFrom(&alpha);
    // The third pixel lies outside the common area.
    EXPECT_EQ(PixelsOf(bitmap), Pixels({0x06102030u, 0x10102030u, 0xFFFFFFFFu}));
    bitmap.CopyAlphaFrom(nullptr);
    EXPECT_EQ(PixelsOf(bitmap)[0], 0x06102030u);
}

TEST(CBitmap32, ToTBitmapCopiesBytes)
{
    // Words with alpha 0 and non-zero colour are included, so a conversion that cleared or
    // premultiplied transparent pixels would be noticed.
    const uint32_t pixels[] = {0x80112233u, 0x00445566u, 1, 2};
    auto source = MakeBitmap(kBitmapFormat32, 2, 2, pixels);
    CBitmap32 bitmap(source.get(), false, false, true);
    std::unique_ptr<TBitmap> back = bitmap.ToTBitmap();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormat(), kBitmapFormat32);
    EXPECT_EQ(back->GetWidth(), 2);
    EXPECT_EQ(back->GetHeight(), 2);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(std::memcmp(back->GetScanline(0, &row, &pitch), pixels, sizeof pixels), 0);

    CBitmap32 copy(bitmap);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(bitmap));
    CBitmap32 other(1, 1, 0);
    // The target starts as 1 x 1 and must take over the size of its source as well as the pixels.
    other.CopyFrom(bitmap);
    EXPECT_EQ(PixelsOf(other), PixelsOf(bitmap));

    auto eightBit = MakeBitmap(kBitmapFormat8, 4, 1, pixels);
    EXPECT_EQ(CBitmap32(eightBit.get(), false, false).ToTBitmap(), nullptr);
}

} // namespace
