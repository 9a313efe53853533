// Sprites made at run time from PNG, GIF and JPEG files in a temporary save area: adding,
// strips, replacing, duplicating, merging and alpha from another sprite.
#include "sprite/SpriteRuntime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "lib/LoadSave.h"
#include "sprite/CBitmap32.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteAsync.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/WritePNG.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// An opaque width x height image, red growing to the right.
std::vector<uint8_t> Rgba(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            p[1] = 40;
            p[2] = 80;
            p[3] = 255;
        }
    return pixels;
}

std::vector<uint8_t> Png(int32_t width, int32_t height)
{
    std::vector<uint8_t> out;
    WritePNG_ToMemory(Rgba(width, height).data(), width, height, &out, 6);
    return out;
}

std::vector<uint8_t> Jpeg(int32_t width, int32_t height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    const std::vector<uint8_t> rgba = Rgba(width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] =
                    rgba[(size_t(info.next_scanline) * size_t(width) + size_t(x)) * 4 + size_t(c)];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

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
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) line[size_t(x)] = x < width / 2 ? 0 : 1;
    for (int32_t y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

class RuntimeSprites : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        fs::create_directories(m_root / "game");
        fs::create_directories(m_root / "save");
        LoadSave_SetDirectories((m_root / "game").c_str(), (m_root / "save").c_str());
        Sprite_Reset();
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        TextureTest_Reset();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        RecordedDeviceFixture::TearDown();
    }
    void Save(const char* name, const std::vector<uint8_t>& bytes, const char* where = "save")
    {
        std::ofstream file(m_root / where / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path m_root = fs::temp_directory_path() / ("sprite-runtime-" + std::to_string(::getpid()));
};

TEST_F(RuntimeSprites, FilesOfEachFormatBecomeSprites)
{
    Save("a.png", Png(100, 20));
    Save("b.gif", Gif(30, 10));
    Save("c.jpg", Jpeg(16, 8), "game");
    struct Case {
        const char* file;
        int32_t frames;
        int32_t width, height, count;
    };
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
        ASSERT_EQ(sprite->m_bitmaps.size(), size_t(c.count));
        EXPECT_EQ(sprite->m_bitmaps[0]->GetWidth(), c.width);
        EXPECT_EQ(sprite->m_originX, 2);
        EXPECT_EQ(sprite->m_entries.size(), size_t(c.count));
        EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
        EXPECT_EQ(Sprite_Find(Sprite_GetName(index)), index);
    }
}

TEST_F(RuntimeSprites, MissingFilesAndUrlsMakeNoSlot)
{
    const int32_t slots = Sprite_SlotCount();
    EXPECT_EQ(Sprite_Add("nothing.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
    // A capitalised scheme is a file name: not found here.
    EXPECT_EQ(Sprite_Add("HTTP://example.com/a.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
    Save("junk.png", {1, 2, 3, 4, 5});
    EXPECT_EQ(Sprite_Add("junk.png", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_SlotCount(), slots);
}

TEST_F(RuntimeSprites, ReplaceKeepsIndexAndName)
{
    Save("a.png", Png(10, 10));
    Save("b.png", Png(20, 5));
    const int32_t index = Sprite_Add("a.png", 1, false, false, false, false, 0, 0, false);
    ASSERT_GE(index, 0);
    const std::string name = Sprite_GetName(index);
    EXPECT_TRUE(Sprite_Replace(index, "b.png", 2, true, false, false, true, 1, 1));
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->m_width, 10);
    EXPECT_EQ(sprite->m_height, 5);
    EXPECT_EQ(sprite->m_frameCount, 2);
    EXPECT_EQ(sprite->m_index, index);
    EXPECT_EQ(Sprite_GetName(index), name);
    EXPECT_EQ(Sprite_Find(name.c_str()), index);
    EXPECT_FALSE(Sprite_Replace(index, "missing.png", 1, true, false, false, true, 0, 0));
    EXPECT_FALSE(Sprite_Replace(index + 10, "b.png", 1, true, false, false, true, 0, 0));
}

TEST_F(RuntimeSprites, DuplicateMergeAndAlpha)
{
    Save("small.png", Png(32, 32));
    Save("big.png", Png(64, 64));
    const int32_t small = Sprite_Add("small.png", 1, false, false, false, false, 0, 0, false);
    const int32_t big = Sprite_Add("big.png", 1, false, false, false, false, 0, 0, false);
    const int32_t copy = Sprite_Duplicate(big);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Sprite_Duplicate(copy + 10), -1);
    CSprite* merged = Sprite_Get(copy);
    EXPECT_EQ(merged->m_frameCount, 1);
    // Merging stretches the added frames to the destination's size.
    Sprite_Merge(merged, Sprite_Get(small));
    EXPECT_EQ(merged->m_frameCount, 2);
    ASSERT_EQ(merged->m_bitmaps.size(), 2u);
    EXPECT_EQ(merged->m_bitmaps[1]->GetWidth(), 64);
    EXPECT_EQ(merged->m_bitmaps[1]->GetHeight(), 64);
    EXPECT_EQ(merged->m_entries.size(), 2u);
    // Alpha from another sprite's frames, wrapped.
    CBitmap32 clear(32, 32, 0x00000000);
    Sprite_Get(small)->m_bitmaps[0] = std::make_unique<CBitmap32>(clear);
    Sprite_Get(small)->m_bitmaps[0]->Stretch(64, 64);
    Sprite_SetAlphaFromSprite(merged, Sprite_Get(small));
    EXPECT_EQ(merged->m_bitmaps[1]->Pixels()[0] >> 24, 0u);
}

TEST_F(RuntimeSprites, AsynchronousSlotsHoldAnEmptySprite)
{
    int32_t index = -1;
    SpriteAsyncRequest* request = Sprite_NewAsyncSlot(&index, 3, 4, 2, kSpriteRequestSmooth);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(index, Sprite_SlotCount() - 1);
    EXPECT_EQ(request->index, index);
    EXPECT_EQ(request->originX, 3);
    EXPECT_EQ(request->originY, 4);
    EXPECT_EQ(request->frames, 2);
    EXPECT_EQ(request->flags, kSpriteRequestSmooth);
    ASSERT_NE(Sprite_Get(index), nullptr);
    EXPECT_EQ(Sprite_Get(index)->m_frameCount, 0);
    EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
    Sprite_FreeAsyncRequest(request);
    EXPECT_EQ(Sprite_CreateEmpty(), index + 1);
}

} // namespace
