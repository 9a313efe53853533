// Sprites made at run time from PNG, GIF and JPEG files in a temporary save area: adding,
// strips, replacing, duplicating, assigning, merging and alpha from another sprite; sprites made
// from bitmaps, the placeholder disc and what a finished download does; a data-file sprite's
// duplicate drawn at the original's size.
#include "sprite/SpriteRuntime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "../lib/DsMapEntry.h"
#include "../support/ClaimingPng.h"
#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/QuadVertex.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "sprite/Bitmap.h"
#include "sprite/BitmapLoader.h"
#include "sprite/CBitmap32.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteAsync.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/WritePNG.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// An opaque width x height image, red growing to the right.
std::vector<uint8_t> Rgba(int32_t width, int32_t height)
{
    // Widened to size_t before multiplying, so the byte count is not worked out in 32 bits.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // A width of 1 would divide by zero without the max: its single column gets red 0. At
            // width 100 the columns run 0, 2, 5 and so on up to 99 * 255 / 99 = 255.
            p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            p[1] = 40;
            p[2] = 80;
            p[3] = 255;
        }
    return pixels;
}

// The ramp from Rgba encoded into memory, so the tests write their own files and need no image
// checked in beside them.
std::vector<uint8_t> Png(int32_t width, int32_t height)
{
    std::vector<uint8_t> out;
    WritePNG_ToMemory(Rgba(width, height).data(), width, height, &out, 6);
    return out;
}

// The same ramp as a JPEG. The alpha byte of each pixel is left out, as the format has no place
// for it.
std::vector<uint8_t> Jpeg(int32_t width, int32_t height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager goes in before the compressor is created, because creating it can already
    // report an error through this pointer.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and a size of 0 the library allocates the output itself and enlarges it
    // as needed; the caller owns it afterwards.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so the colour space has to be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    const std::vector<uint8_t> rgba = Rgba(width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    // next_scanline is moved on by jpeg_write_scanlines itself, one row for each pass here, which
    // is what ends the loop.
    while (info.next_scanline < info.image_height) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] =
                    rgba[(size_t(info.next_scanline) * size_t(width) + size_t(x)) * 4 + size_t(c)];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer address and size, so neither
    // may be read before this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    // The library took the buffer from malloc, so it is released with free once its bytes are
    // copied.
    std::free(buffer);
    return out;
}

// Output callback for the GIF encoder: appends to the vector that EGifOpen was given as user data.
// It has to return the full length, as a smaller number counts as a failed write.
int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Two colours, the left half one and the right half the other.
std::vector<uint8_t> Gif(int32_t width, int32_t height)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[2] = {{200, 0, 0}, {0, 0, 200}};
    // A GIF colour map holds a power of two of colours; two colours need one bit per pixel.
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    // No colour map of its own: the image uses the screen's map written just before.
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    // Width 30 gives index 0 to columns 0 to 14 and index 1 to columns 15 to 29. One line serves
    // for every row.
    for (int32_t x = 0; x < width; ++x) line[size_t(x)] = x < width / 2 ? 0 : 1;
    for (int32_t y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
    // The screen descriptor keeps a copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    // Closing writes the trailer through GifWrite, so the vector is a complete GIF only after this
    // call.
    EGifCloseFile(gif, &error);
    return out;
}

// What the hooks were asked, for the test that is running.
std::vector<int32_t> g_invalidated;
// One entry of x, y and radius for each disc asked for.
std::vector<std::array<float, 3>> g_circles;
// The surface that was the target while the disc was drawn. It starts at -2 because -1 already
// means that no surface is the target.
int32_t g_circleTarget = -2;

// A bitmap of the image above, as a surface's read-back gives one.
std::unique_ptr<IBitmap> BitmapOf(int32_t width, int32_t height)
{
    // Kept in a variable so that the pixels outlive the loader, which reads them through a bare
    // pointer.
    const std::vector<uint8_t> pixels = Rgba(width, height);
    return BitmapLoader_FromRGBA(pixels.data(), width, height)->GetBitmap(0);
}

// Runs each test on the recording device with an empty sprite table, hooks that note their calls,
// and a game and a save folder of its own. The hooks are process-wide, so they are saved on the
// way in and put back on the way out.
class RuntimeSprites : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        // Saved before the lambdas below go in; otherwise TearDown would put the test's own hooks
        // back.
        m_savedHooks = SpriteRuntime_Hooks();
        g_invalidated.clear();
        g_circles.clear();
        // The lambdas capture nothing and so reach their records through globals, which are
        // cleared above for each test.
        SpriteRuntime_Hooks().invalidateInstanceBBoxes = [](int32_t sprite) { g_invalidated.push_back(sprite); };
        SpriteRuntime_Hooks().drawFilledCircle = [](float x, float y, float radius) {
            g_circles.push_back({x, y, radius});
            // Read during the call, as the target is back to none by the time the test can look.
            g_circleTarget = Surface_GetTarget();
        };
        // Both folders are made before their paths are handed over, and TearDown removes them
        // along with everything saved in them.
        fs::create_directories(m_root / "game");
        fs::create_directories(m_root / "save");
        LoadSave_SetDirectories((m_root / "game").c_str(), (m_root / "save").c_str());
        Sprite_Reset();
    }
    void TearDown() override
    {
        // Sprites go first, while the surfaces, texture pages and device they may refer to are
        // still there. The base class, set up first, is torn down last.
        Sprite_FreeAll();
        DS_FreeAll();
        Surface_Reset();
        SpriteRuntime_Hooks() = m_savedHooks;
        TextureTest_Reset();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        RecordedDeviceFixture::TearDown();
    }
    // Writes a file into the save folder, or into the game folder when told so. The stream closes
    // on return, so the bytes are on disk before a test loads them.
    void Save(const char* name, const std::vector<uint8_t>& bytes, const char* where = "save")
    {
        std::ofstream file(m_root / where / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    SpriteRuntimeHooks m_savedHooks;
    // The process id keeps test processes running side by side out of each other's folders.
    fs::path m_root = fs::temp_directory_path() / ("sprite-runtime-" + std::to_string(::getpid()));
};

TEST_F(RuntimeSprites, FilesOfEachFormatBecomeSprites)
{
    Save("a.png", Png(100, 20));
    Save("b.gif", Gif(30, 10));
    // The one file put in the game folder, so finding it shows that a name missing from the save
    // folder is looked for there too.
    Save("c.jpg", Jpeg(16, 8), "game");
    struct Case {
        const char* file;
        int32_t frames;
        int32_t width, height, count;
    };
    // The frame width is the image width divided by the number of frames kept. The JPEG's 16
    // columns make 2 frames of 8; asking 1000 frames of 100 columns is cut to 100 frames of 1.
    const Case cases[] = {
        {"a.png", 3, 33, 20, 3},     // 100 columns in 3 frames: 33 wide, the last column dropped
        {"a.png", 1000, 1, 20, 100}, // at most one frame per pixel column
        {"b.gif", 1, 30, 10, 1},
        {"c.jpg", 2, 8, 8, 2}, // beside the game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int32_t index = Sprite_Add(c.file, c.frames, false, false, false, false, 2, 3, false);
        ASSERT_GE(index, 0);
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_EQ(sprite->m_width, c.width);
        EXPECT_EQ(sprite->m_height, c.height);
        EXPECT_EQ(sprite->m_frameCount, c.count);
        // Asserted, not expected, since the next line reads the first bitmap.
        ASSERT_EQ(sprite->m_bitmaps.size(), size_t(c.count));
        EXPECT_EQ(sprite->m_bitmaps[0]->GetWidth(), c.width);
        EXPECT_EQ(sprite->m_originX, 2);
        EXPECT_EQ(sprite->m_entries.size(), size_t(c.count));
        // The name is built from the slot index, and looking it up has to lead back to the same
        // slot.
        EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
        EXPECT_EQ(Sprite_Find(Sprite_GetName(index)), index);
    }
}

TEST_F(RuntimeSprites, MissingFilesAndUrlsMakeNoSlot)
{
    // Taken before the failing calls: a load that fails must not use up an index, or later sprites
    // would be numbered differently.
    const int32_t slots = Sprite_SlotCount();
    EXPECT_EQ(Sprite_Add("nothing.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
    // A capitalised scheme is a file name: not found here.
    EXPECT_EQ(Sprite_Add("HTTP://example.com/a.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
    // A file that does not decode: the sprite made for it is destroyed with the slot never
    // taken (LeakSanitizer reports one that is kept).
    Save("junk.png", {1, 2, 3, 4, 5});
    EXPECT_EQ(Sprite_Add("junk.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
}

TEST_F(RuntimeSprites, AFileWhoseHeaderBreaksTheSizeRuleGivesTheFailureResult)
{
    // Decoded from its header alone it would ask for 40 GB; the rule refuses it first.
    const std::vector<uint8_t> claiming = TestPng_ClaimingSize(100000, 100000);
    // 100000 x 100000 pixels of 4 bytes are the 40 GB spoken of above, while the file itself stays
    // small.
    Save("huge.png", claiming);
    const int32_t slots = Sprite_SlotCount();
    EXPECT_EQ(Sprite_Add("huge.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
}

TEST_F(RuntimeSprites, ReplaceKeepsIndexAndName)
{
    Save("a.png", Png(10, 10));
    Save("b.png", Png(20, 5));
    const int32_t index = Sprite_Add("a.png", 1, false, false, false, false, 0, 0, false);
    ASSERT_GE(index, 0);
    // A copy of the text, not the pointer, so the comparison below holds even if replacing
    // rewrites the name's storage.
    const std::string name = Sprite_GetName(index);
    // The 20 x 5 image cut into 2 frames gives 10 x 5, so the height and the frame count both
    // differ from the sprite it replaces.
    EXPECT_TRUE(Sprite_Replace(index, "b.png", 2, true, false, false, true, 1, 1));
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->m_width, 10);
    EXPECT_EQ(sprite->m_height, 5);
    EXPECT_EQ(sprite->m_frameCount, 2);
    EXPECT_EQ(sprite->m_index, index);
    EXPECT_EQ(Sprite_GetName(index), name);
    EXPECT_EQ(Sprite_Find(name.c_str()), index);
    // Three ways to fail: a file that is not there, an index past the table and a negative index.
    // The sprite must come through each without being marked.
    EXPECT_FALSE(Sprite_Replace(index, "missing.png", 1, true, false, false, true, 0, 0));
    EXPECT_FALSE(Sprite_Replace(index + 10, "b.png", 1, true, false, false, true, 0, 0));
    EXPECT_FALSE(Sprite_Replace(-1, "b.png", 1, true, false, false, true, 0, 0));
    // Only a replacement that happened marks the instances showing the sprite.
    EXPECT_EQ(g_invalidated, std::vector<int32_t>{index});
}

TEST_F(RuntimeSprites, ReplacingIntoAnEmptySlotMakesASprite)
{
    Save("a.png", Png(10, 10));
    const int32_t index = Sprite_Add("a.png", 1, false, false, false, false, 0, 0, false);
    // Deleting empties the slot but leaves the index within the table, which is what lets
    // Sprite_Replace fill it again.
    ASSERT_TRUE(Sprite_Delete(index));
    EXPECT_TRUE(Sprite_Replace(index, "a.png", 2, true, false, false, true, 0, 0));
    const CSprite* sprite = Sprite_Get(index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_frameCount, 2);
    EXPECT_EQ(sprite->m_index, index);
    // The deleted sprite's name went with it, so the new one gets the name made from its index.
    EXPECT_STREQ(sprite->m_name, ("__newsprite" + std::to_string(index)).c_str());
    EXPECT_EQ(Sprite_Find(sprite->m_name), index);
    EXPECT_EQ(g_invalidated, std::vector<int32_t>{index});
}

TEST_F(RuntimeSprites, AssignCopiesFramesAndNineSliceSettings)
{
    Save("a.png", Png(16, 8));
    // 16 columns in 2 frames make each frame 8 wide. The origin of 3, 4 is unlike the default, so
    // finding it in the copy shows that it was carried over.
    const int32_t source = Sprite_Add("a.png", 2, false, false, false, false, 3, 4, false);
    const int32_t target = Sprite_CreateEmpty();
    // A second destination whose slot is emptied at once, so the loop covers both assigning over a
    // sprite and assigning into nothing.
    const int32_t emptied = Sprite_CreateEmpty();
    ASSERT_TRUE(Sprite_Delete(emptied));
    auto* slice = new CNineSliceData();
    slice->left = 1;
    slice->top = 2;
    slice->right = 3;
    slice->bottom = 4;
    slice->enabled = true;
    slice->tileModes = {1, 2, 0, 1, 2};
    // Cleared on the source, so the stale flag found set on each copy can only come from the
    // assignment.
    slice->stale = false;
    Sprite_Get(source)->SetNineSlice(slice);
    for (const int32_t destination : {target, emptied}) {
        SCOPED_TRACE(destination);
        ASSERT_TRUE(Sprite_Assign(destination, source));
        const CSprite* copy = Sprite_Get(destination);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_index, destination);
        EXPECT_EQ(Sprite_Find(copy->m_name), destination);
        EXPECT_EQ(copy->m_frameCount, 2);
        EXPECT_EQ(copy->m_originX, 3);
        ASSERT_EQ(copy->m_bitmaps.size(), 2u);
        // Settings of its own, equal to the source's and to be laid out again.
        ASSERT_NE(copy->m_nineSlice, nullptr);
        // A different object: were the pointer shared, a change to one sprite's settings would
        // show in the other and both would refer to one allocation.
        EXPECT_NE(copy->m_nineSlice, slice);
        EXPECT_EQ(copy->m_nineSlice->left, 1);
        EXPECT_EQ(copy->m_nineSlice->top, 2);
        EXPECT_EQ(copy->m_nineSlice->right, 3);
        EXPECT_EQ(copy->m_nineSlice->bottom, 4);
        EXPECT_TRUE(copy->m_nineSlice->enabled);
        EXPECT_EQ(copy->m_nineSlice->tileModes, slice->tileModes);
        EXPECT_TRUE(copy->m_nineSlice->stale);
    }
    // Sprite_SlotCount() is one past the last slot, the smallest index that is out of range.
    // Source and destination are both checked with it.
    EXPECT_FALSE(Sprite_Assign(target, Sprite_SlotCount()));
    EXPECT_FALSE(Sprite_Assign(Sprite_SlotCount(), source));
    EXPECT_FALSE(Sprite_Assign(-1, source));
    // An index within the table whose slot is empty is refused as a source, though the same state
    // was fine for a destination. This comes last because the loop above still reads the slice
    // through the source's pointer.
    ASSERT_TRUE(Sprite_Delete(source));
    EXPECT_FALSE(Sprite_Assign(target, source));
}

TEST_F(RuntimeSprites, SpritesFromBitmaps)
{
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    // Kept as a pointer: the check further down compares addresses, so it asks that the name's
    // storage stays the same, not just its text.
    const char* name = sprite->m_name;
    std::unique_ptr<IBitmap> wide = BitmapOf(40, 20);
    // Fills an existing sprite from one bitmap. Index and name belong to the slot and must
    // survive; size, origin and flags come from this call.
    Sprite_SetFromBitmap(sprite, wide.get(), true, false, false, false, 5, 6, true);
    EXPECT_EQ(sprite->m_frameCount, 1);
    EXPECT_EQ(sprite->m_width, 40);
    EXPECT_EQ(sprite->m_height, 20);
    EXPECT_EQ(sprite->m_originX, 5);
    EXPECT_EQ(sprite->m_originY, 6);
    EXPECT_TRUE(sprite->m_precise);
    EXPECT_FALSE(sprite->m_preload);
    EXPECT_EQ(sprite->m_index, index);
    EXPECT_EQ(sprite->m_name, name);
    EXPECT_EQ(sprite->m_entries.size(), 1u);
    // Frames added later are stretched to the sprite's size; a sprite without frames takes theirs.
    std::unique_ptr<IBitmap> small = BitmapOf(10, 10);
    // A 10 x 10 bitmap joins a sprite of 40 x 20, so the new frame must come out 40 x 20.
    EXPECT_TRUE(Sprite_AddFromSurface(sprite, small.get(), false, false, true));
    EXPECT_EQ(sprite->m_frameCount, 2);
    ASSERT_EQ(sprite->m_bitmaps.size(), 2u);
    EXPECT_EQ(sprite->m_bitmaps[1]->GetWidth(), 40);
    EXPECT_EQ(sprite->m_bitmaps[1]->GetHeight(), 20);
    EXPECT_EQ(sprite->m_entries.size(), 2u);
    // Not in the table at all: adding a frame works on the sprite object alone and needs no slot.
    CSprite fresh;
    EXPECT_TRUE(Sprite_AddFromSurface(&fresh, small.get(), false, false, true));
    EXPECT_EQ(fresh.m_width, 10);
    EXPECT_EQ(fresh.m_frameCount, 1);
    // Frames that are not bitmaps (the data file's) have nothing to be joined to.
    CSprite paged;
    // A frame count without any bitmaps is how a data-file sprite looks to this call. The refusal
    // has to leave the count and the empty list as they were.
    paged.m_frameCount = 2;
    EXPECT_FALSE(Sprite_AddFromSurface(&paged, small.get(), false, false, true));
    EXPECT_EQ(paged.m_frameCount, 2);
    EXPECT_TRUE(paged.m_bitmaps.empty());
}

TEST_F(RuntimeSprites, ThePlaceholderIsADiscDrawnOnASurface)
{
    const int32_t index = Sprite_CreateEmpty();
    // Answers the index it was given on success and -1 for a slot that is not there.
    EXPECT_EQ(Sprite_SetPlaceholder(index), index);
    ASSERT_EQ(g_circles.size(), 1u);
    // Centre and radius of 32 make a disc that just fills the 64 x 64 sprite checked below.
    EXPECT_EQ(g_circles[0], (std::array<float, 3>{32, 32, 32}));
    // Drawn on a surface of its own, given back afterwards.
    EXPECT_GE(g_circleTarget, 0);
    // Both matter: a target left set would send later drawing to the wrong place, and a surface
    // left alive would leak with each placeholder.
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_FALSE(Surface_Exists(g_circleTarget));
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->m_frameCount, 1);
    EXPECT_EQ(sprite->m_width, 64);
    EXPECT_EQ(sprite->m_height, 64);
    EXPECT_TRUE(sprite->m_precise);
    EXPECT_TRUE(sprite->m_transparent);
    EXPECT_EQ(sprite->m_originX, 0);
    EXPECT_EQ(Sprite_SetPlaceholder(Sprite_SlotCount()), -1);
}

TEST_F(RuntimeSprites, DuplicateMergeAndAlpha)
{
    Save("small.png", Png(32, 32));
    Save("big.png", Png(64, 64));
    const int32_t small = Sprite_Add("small.png", 1, false, false, false, false, 0, 0, false);
    const int32_t big = Sprite_Add("big.png", 1, false, false, false, false, 0, 0, false);
    const int32_t copy = Sprite_Duplicate(big);
    ASSERT_GE(copy, 0);
    // Ten past the newest slot lies outside the table, so there is nothing to copy.
    EXPECT_EQ(Sprite_Duplicate(copy + 10), -1);
    // The merge goes into the copy because a duplicate holds its frames as bitmaps, which merging
    // needs.
    CSprite* merged = Sprite_Get(copy);
    EXPECT_EQ(merged->m_frameCount, 1);
    // Merging stretches the added frames to the destination's size.
    Sprite_Merge(merged, Sprite_Get(small));
    EXPECT_EQ(merged->m_frameCount, 2);
    // Frame 0 is the copy's own and frame 1 came from the 32 x 32 sprite, stretched to 64 x 64.
    // The entries must grow along with the bitmaps.
    ASSERT_EQ(merged->m_bitmaps.size(), 2u);
    EXPECT_EQ(merged->m_bitmaps[1]->GetWidth(), 64);
    EXPECT_EQ(merged->m_bitmaps[1]->GetHeight(), 64);
    EXPECT_EQ(merged->m_entries.size(), 2u);
    // Alpha from another sprite's frames, wrapped.
    CBitmap32 clear(32, 32, 0x00000000);
    Sprite_Get(small)->m_bitmaps[0] = std::make_unique<CBitmap32>(clear);
    // Brought to the destination's 64 x 64, so the alpha is taken from a frame of equal size.
    Sprite_Get(small)->m_bitmaps[0]->Stretch(64, 64);
    Sprite_SetAlphaFromSprite(merged, Sprite_Get(small));
    // Frame 1 is the telling one: the source has a single frame, so index 1 wraps to 1 % 1 = 0.
    // Alpha is the top byte of the pixel, and the source's is 0 throughout.
    EXPECT_EQ(merged->m_bitmaps[1]->Pixels()[0] >> 24, 0u);
}

// Merging needs frames held as bitmaps on both sides: a frameless destination has none either, so
// it is refused as a data file's sprite is, and keeps no frame of the source.
TEST_F(RuntimeSprites, MergingIntoAFramelessDestinationIsRefused)
{
    Save("small.png", Png(32, 32));
    const int32_t small = Sprite_Add("small.png", 1, false, false, false, false, 0, 0, false);
    // The slot holds a sprite object with no frames, so the refusal comes from the missing frames
    // and not from a missing sprite.
    CSprite* empty = Sprite_Get(Sprite_CreateEmpty());
    ASSERT_EQ(empty->m_frameCount, 0);
    // Shown in the failure message if the merge returns without raising, so that case can be told
    // from a wrong error text.
    std::string raised = "(no error)";
    try {
        Sprite_Merge(empty, Sprite_Get(small));
    } catch (const RuntimeError& error) {
        raised = error.what();
    }
    EXPECT_NE(raised.find("sprite_merge() requires the destination sprite to have been duplicated"), std::string::npos)
        << raised;
    // The check has to come before the first frame is added, or a refused merge would leave the
    // destination half filled.
    EXPECT_EQ(empty->m_frameCount, 0);
    EXPECT_TRUE(empty->m_bitmaps.empty());
}

// A data-file sprite's frames, duplicated, drawn where they were: the copy's frames are read back
// from the page and drawn at the size the game drew the original.
TEST_F(RuntimeSprites, DuplicatedDataFileFramesDrawAtTheirOriginalSize)
{
    // Blank texels are enough, as the test measures where the corners land and never looks at
    // colours.
    static const uint8_t kPixels[4 * 2 * 4] = {};
    const int16_t page = int16_t(TexturePage_CreateFromRGBA(4, 2, kPixels, sizeof kPixels));
    // With an identity world matrix the recorded corners can be read as drawn sizes, and the cull
    // rectangle is wide enough that nothing drawn at 10, 10 falls outside it.
    const Matrix identity = Matrix_Identity();
    GR_SetMatrix(eMatrixWorld, &identity);
    GR_SetCullRect(0, 0, 64, 48, 0);
    struct Case {
        const char* name;
        TexturePageEntry entry;
        int32_t drawnWidth, drawnHeight;
    };
    const Case cases[] = {
        // 4 x 2 texels standing for an 8 x 4 frame: stored at half size, drawn full size.
        {"half scale", {0, 0, 4, 2, 0, 0, 8, 4, 8, 4, page}, 8, 4},
        {"full scale", {0, 0, 4, 2, 0, 0, 4, 2, 4, 2, page}, 4, 2},
        // A page entry larger than it draws (a scale below 1) counts as 1, never as 0.
        {"scale below 1", {0, 0, 4, 2, 0, 0, 2, 1, 2, 1, page}, 2, 1},
    };
    std::vector<VertexBatchFlushRecord> records;
    // Flushed before the recorder goes in, so vertices left over from earlier drawing are not
    // recorded.
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy that can be pointed to from the sprite. It lives to the end of this pass, and the
        // sprite using it is deleted before then.
        TexturePageEntry entry = c.entry;
        auto* original = new CSprite();
        original->m_width = entry.originalWidth;
        original->m_height = entry.originalHeight;
        original->m_frameCount = 1;
        original->m_entries.push_back(&entry);
        // The entry is a local variable, so the sprite must not free it when it is deleted.
        original->m_ownsEntries = false;
        const int32_t index = Sprite_Add(original, c.name);
        const int32_t copy = Sprite_Duplicate(index);
        ASSERT_GE(copy, 0);
        // Dropped after duplicating, since anything drawn or flushed by that step would widen the
        // box measured below.
        records.clear();
        Sprite_Get(copy)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        // Drawing only fills the batch; the recorder sees the vertices when the batch is flushed.
        GR_VB_Flush();
        // The box starts inside out, so the first vertex sets all four sides.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const VertexBatchFlushRecord& record : records)
            for (size_t at = 0; at + kQuadVertexBytes <= record.vertices.size(); at += kQuadVertexBytes) {
                float xy[2];
                // x and y are the two floats at byte 12 of each vertex. They are copied out
                // because the byte buffer promises no alignment for floats.
                std::memcpy(xy, record.vertices.data() + at + 12, 8);
                left = std::min(left, xy[0]);
                right = std::max(right, xy[0]);
                top = std::min(top, xy[1]);
                bottom = std::max(bottom, xy[1]);
            }
        // Without this, a copy that drew nothing would fail with huge negative sizes, which hides
        // the cause.
        ASSERT_FALSE(records.empty());
        // Size and not position is compared: the half-scale frame must span 8 x 4 although only 4
        // x 2 texels are stored for it.
        EXPECT_EQ(right - left, float(c.drawnWidth));
        EXPECT_EQ(bottom - top, float(c.drawnHeight));
        Sprite_Delete(copy);
        Sprite_Delete(index);
    }
    // The recorder points at a local vector, so it is taken out before that vector goes.
    GR_VB_SetFlushRecorder(nullptr);
}

TEST_F(RuntimeSprites, AsynchronousSlotsHoldAnEmptySprite)
{
    int32_t index = -1;
    // The slot is taken at once and its index handed out, while the request carries what is needed
    // to cut the image up once it arrives.
    SpriteAsyncRequest* request = Sprite_NewAsyncSlot(&index, 3, 4, 2, kSpriteRequestSmooth);
    ASSERT_NE(request, nullptr);
    // New slots go at the end of the table.
    EXPECT_EQ(index, Sprite_SlotCount() - 1);
    EXPECT_EQ(request->index, index);
    EXPECT_EQ(request->originX, 3);
    EXPECT_EQ(request->originY, 4);
    EXPECT_EQ(request->frames, 2);
    EXPECT_EQ(request->flags, kSpriteRequestSmooth);
    ASSERT_NE(Sprite_Get(index), nullptr);
    EXPECT_EQ(Sprite_Get(index)->m_frameCount, 0);
    EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
    // No download runs here, so the test releases the request itself.
    Sprite_FreeAsyncRequest(request);
    // The next sprite gets the following index: releasing the request does not give the slot back.
    EXPECT_EQ(Sprite_CreateEmpty(), index + 1);
}

TEST_F(RuntimeSprites, AFinishedDownloadFillsItsSlotAndDescribesItself)
{
    // 30 columns asked for as 3 frames give the width of 10 checked below.
    const std::vector<uint8_t> png = Png(30, 10);
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case {
        const char* what;
        int32_t httpStatus;
        // Points at one of the vectors above, which outlive the table; the cases share them
        // without copying.
        const std::vector<uint8_t>* body;
        bool placeholder;
        const char* status; // the map's "status", or null for no map
        int32_t frames;     // of the sprite afterwards
        bool decodeMessage;
    };
    const std::vector<uint8_t> none;
    // A placeholder changes the outcome only when the request failed: the sprite then shows the
    // disc and there is no map. A 200 with a good image ignores it. A 404 without it still makes a
    // map, and the body is not used as an image even though it would decode.
    const Case cases[] = {
        {"an image", 200, &png, false, "0", 3, false},
        {"an image, placeholder asked", 200, &png, true, "0", 3, false},
        {"404 with a body", 404, &png, false, "0", 0, false},
        {"nothing received", 200, &none, false, "-1", 0, false},
        {"bytes that are no image", 200, &junk, false, "0", 0, true},
        {"404, placeholder asked", 404, &png, true, nullptr, 1, false},
        {"no answer, placeholder asked", 0, &none, true, nullptr, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_invalidated.clear();
        int32_t index = -1;
        SpriteAsyncRequest* request = Sprite_NewAsyncSlot(&index, 1, 2, 3, kSpriteRequestPrecise);
        // Copied as text, since filling the slot puts new contents into the sprite.
        const std::string name = Sprite_GetName(index);
        TErrStreamConsole errors;
        // Neither an index nor the -1 that stands for no map, so a call that never writes the
        // result shows up.
        int32_t map = -2;
        {
            // Catches what goes to the error console for the length of this block only; the usual
            // console is back before the checks run.
            ConsoleRedirect redirect(g_ErrorConsole, &errors);
            // Every case answers the same event, even those without a map.
            EXPECT_EQ(Sprite_FinishDownload(*request, "http://host/a.png", c.httpStatus, *c.body, c.placeholder, &map),
                      kSpriteImageLoadedEvent);
        }
        // Finishing only borrows the request, passed by reference, so the caller still frees it.
        Sprite_FreeAsyncRequest(request);
        if (c.status == nullptr) {
            EXPECT_EQ(map, -1);
        } else {
            EXPECT_EQ(DsMapEntryText(map, "filename"), "http://host/a.png");
            EXPECT_EQ(DsMapEntryText(map, "id"), std::to_string(index));
            EXPECT_EQ(DsMapEntryText(map, "http_status"), std::to_string(c.httpStatus));
            EXPECT_EQ(DsMapEntryText(map, "status"), c.status);
        }
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_EQ(sprite->m_frameCount, c.frames);
        EXPECT_EQ(sprite->m_index, index);
        EXPECT_EQ(Sprite_GetName(index), name);
        // Only bytes that arrived and failed to decode are worth a message. An empty body and a
        // 404 stay silent.
        EXPECT_EQ(errors.GetText(),
                  c.decodeMessage ? "Failed to decode data in Sprite_Add http://host/a.png\n" : std::string());
        if (c.frames == 3) {
            // Width, origin and the precise flag all come from the request made before the
            // download, not from the image alone.
            EXPECT_EQ(sprite->m_width, 10);
            EXPECT_EQ(sprite->m_originY, 2);
            EXPECT_TRUE(sprite->m_precise);
        }
        if (c.frames == 1) {
            EXPECT_EQ(sprite->m_width, 64); // the placeholder disc
        }
    }
    // A slot deleted meanwhile: the event still comes, with its map.
    int32_t index = -1;
    SpriteAsyncRequest* request = Sprite_NewAsyncSlot(&index, 0, 0, 1, 0);
    // The request still names the slot, which now holds no sprite.
    ASSERT_TRUE(Sprite_Delete(index));
    int32_t map = -2;
    EXPECT_EQ(Sprite_FinishDownload(*request, "http://host/a.png", 200, png, false, &map), kSpriteImageLoadedEvent);
    EXPECT_EQ(DsMapEntryText(map, "status"), "0");
    // The image itself was good, and the slot must stay empty all the same: a late download does
    // not bring back a deleted sprite.
    EXPECT_EQ(Sprite_Get(index), nullptr);
    Sprite_FreeAsyncRequest(request);
}

TEST_F(RuntimeSprites, UrlsStartDownloadsIntoEmptySprites)
{
    // Static because the hook's lambda captures nothing. They outlive the test, so they are
    // cleared first in case it runs again in the same process.
    static std::vector<std::string> urls;
    static std::vector<SpriteAsyncRequest> requests;
    static std::vector<bool> placeholders;
    urls.clear();
    requests.clear();
    placeholders.clear();
    SpriteRuntime_Hooks().startDownload = [](const char* url, SpriteAsyncRequest* request, bool placeholder) {
        urls.emplace_back(url);
        // Copied before the request is freed below; the hook owns the request and must release it.
        requests.push_back(*request);
        placeholders.push_back(placeholder);
        Sprite_FreeAsyncRequest(request);
        // Numbers the downloads 1, 2 and so on, so the answer is never negative.
        return int32_t(urls.size());
    };
    const int32_t added = Sprite_Add("https://host/a.png", 4, true, true, false, true, 5, 6, true);
    // A URL takes its slot right away, unlike a missing file, which takes none.
    ASSERT_GE(added, 0);
    EXPECT_EQ(Sprite_Get(added)->m_frameCount, 0);
    EXPECT_STREQ(Sprite_GetName(added), ("__newsprite" + std::to_string(added)).c_str());
    // A URL replacing answers false now; an empty slot gets a sprite to fill later.
    ASSERT_TRUE(Sprite_Delete(added));
    EXPECT_FALSE(Sprite_Replace(added, "http://host/b.gif", 2, false, false, true, false, 0, 0));
    ASSERT_NE(Sprite_Get(added), nullptr);
    EXPECT_EQ(Sprite_Get(added)->m_frameCount, 0);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://host/a.png");
    // The index was handed over with the request, so the download knows which slot to fill.
    EXPECT_EQ(requests[0].index, added);
    EXPECT_EQ(requests[0].frames, 4);
    EXPECT_EQ(requests[0].originX, 5);
    EXPECT_EQ(requests[0].originY, 6);
    // Three of the four switches were on; the third, which was off, is smoothing, and its flag is
    // missing here.
    EXPECT_EQ(requests[0].flags, kSpriteRequestPrecise | kSpriteRequestRemoveBackground | kSpriteRequestPreload);
    EXPECT_TRUE(placeholders[0]);
    EXPECT_EQ(urls[1], "http://host/b.gif");
    // The other way round: only the third switch was on, so smoothing is the only flag.
    EXPECT_EQ(requests[1].flags, kSpriteRequestSmooth);
    EXPECT_FALSE(placeholders[1]);
}

} // namespace
