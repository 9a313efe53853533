/*
 * Checks that a bitmap keeps its pixels behind the headers of a device-independent bitmap block,
 * and that a loader hands out independent copies of an RGBA strip. The tests set format and sizes
 * first, since pitch and block size follow from them. GetScanline then gives the pixel pointers
 * that are compared with the block.
 */
#include "sprite/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/MemoryManager.h"
#include "sprite/BitmapLoader.h"

namespace {

// Copies the four bytes out instead of casting the pointer, so the offset needs no alignment. The
// caller must keep offset + 4 within the block.
uint32_t HeaderWord(const uint8_t* block, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}

TEST(TBitmap, StartsEmptyAndCountsChanges)
{
    auto bitmap = TBitmap_Create();
    EXPECT_EQ(bitmap->GetFormat(), kBitmapFormat32);
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetHeight(), 0);
    EXPECT_EQ(bitmap->GetBlock(), nullptr);
    EXPECT_EQ(bitmap->GetReserved(), nullptr);
    EXPECT_EQ(bitmap->GetChangeCount(), -1);
    bitmap->SetWidth(3);
    bitmap->SetHeight(2);
    bitmap->SetFormat(kBitmapFormat24);
    // The count begins at -1 and each of the three setters adds one: -1 + 3 = 2.
    EXPECT_EQ(bitmap->GetChangeCount(), 2);
    bitmap->FreePixels();
    EXPECT_EQ(bitmap->GetChangeCount(), 3);
}

TEST(TBitmap, PitchFollowsTheFormat)
{
    struct Case {
        int32_t format;
        int32_t pitch; // for width 20
    };
    // Rows are not padded to four bytes: at 1 bit per pixel, 20 pixels give 20 / 8 = 2 whole
    // bytes. 15-bit pixels take two bytes each, like 16-bit ones.
    const Case cases[] = {{kBitmapFormat1, 2},   {kBitmapFormat4, 10},  {kBitmapFormat8, 20}, {kBitmapFormat15, 40},
                          {kBitmapFormat16, 40}, {kBitmapFormat24, 60}, {kBitmapFormat32, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TBitmap bitmap;
        bitmap.SetFormat(c.format);
        bitmap.SetWidth(20);
        EXPECT_EQ(bitmap.GetPitch(), c.pitch);
    }
}

TEST(TBitmap, ScanlinesLiveInADibBlock)
{
    TBitmap bitmap;
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    // The return value is the first row of pixels, whichever row is asked for. The requested row
    // comes back through the pointer, here one pitch of 3 x 4 = 12 bytes further on.
    uint8_t* first = bitmap.GetScanline(1, &row, &pitch);
    EXPECT_EQ(pitch, 12);
    EXPECT_EQ(bitmap.GetBlockSize(), 12u * 2 + kDibPixelOffset);
    EXPECT_EQ(first, bitmap.GetBlock() + kDibPixelOffset);
    EXPECT_EQ(row, first + 12);
    EXPECT_EQ(HeaderWord(bitmap.GetBlock(), 8), kDibPixelOffset);
    EXPECT_EQ(HeaderWord(bitmap.GetBlock(), 12), 40u);
    // Asking again gives the same block.
    EXPECT_EQ(bitmap.GetScanline(0, &row, &pitch), first);
}

TEST(TBitmap, AssignCopiesTheBlockAndReadsItsHeader)
{
    TBitmap source;
    source.SetFormat(kBitmapFormat24);
    source.SetWidth(4);
    source.SetHeight(2);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* first = source.GetScanline(0, &row, &pitch);
    for (int i = 0; i < pitch * 2; ++i) first[i] = uint8_t(i);

    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(copy.GetFormat(), kBitmapFormat24);
    EXPECT_EQ(copy.GetPitch(), 12);
    // The whole assignment counts as one change, from -1 to 0, though it brings over width,
    // height, format and pixels.
    EXPECT_EQ(copy.GetChangeCount(), 0);
    ASSERT_NE(copy.GetBlock(), source.GetBlock());
    EXPECT_EQ(std::memcmp(copy.GetBlock(), source.GetBlock(), source.GetBlockSize()), 0);
    EXPECT_EQ(copy.GetScanline(0, &row, &pitch), copy.GetBlock() + kDibPixelOffset);

    TBitmap empty;
    empty.SetWidth(5);
    // A source without a block still passes on its sizes, and the copy no longer has the block it
    // held.
    copy.Assign(&empty);
    EXPECT_EQ(copy.GetBlock(), nullptr);
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(copy.GetHeight(), 0);
}

TEST(BitmapLoader, HandsOutSeparateCopiesOfOneStrip)
{
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto loader = BitmapLoader_FromRGBA(pixels, 2, 1);
    EXPECT_FALSE(loader->HasSeparateFrames());
    EXPECT_EQ(loader->GetCount(), 1);
    // The strip is a single frame, so index 1 is already out of range and gives null.
    EXPECT_EQ(loader->GetBitmap(1), nullptr);

    std::unique_ptr<IBitmap> a = loader->GetBitmap(0);
    std::unique_ptr<IBitmap> b = loader->GetBitmap(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetWidth(), 2);
    EXPECT_EQ(a->GetHeight(), 1);
    EXPECT_EQ(a->GetFormat(), kBitmapFormat32);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* firstA = a->GetScanline(0, &row, &pitch);
    uint8_t* firstB = b->GetScanline(0, &row, &pitch);
    EXPECT_EQ(pitch, 8);
    EXPECT_NE(firstA, firstB);
    EXPECT_EQ(std::memcmp(firstA, pixels, sizeof pixels), 0);
}

} // namespace
