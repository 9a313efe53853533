// Texture objects on GL: mip chains, the pixel store's repeated edge, every page form, device
// loss, oversized pages and missing block compression, read-back and writes.
#include "GfxTestSupport.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "platform/MessageBox.h"
#include "sprite/QoiEncode.h"
#include "sprite/WritePNG.h"

#include <cstring>

namespace {

// Builds textures on the GL device, then draws, reads back and writes them, and checks the pixels
// against values computed on the CPU. The fixture opens a frame, sets identity matrices and turns
// blending off, so DrawWhole's quad covers the target in clip coordinates and ReadScreen returns
// the texture's own colours. Textures pass through Keep, and TearDown frees them once the frame is
// closed. KeepBox catches message boxes in the list Boxes returns, which the tests of failed
// builds count and compare.
std::vector<std::string>& Boxes()
{
    // Held in a function-local static because the handler is a plain function with no user
    // pointer. It outlives a single test, so SetUp has to clear it.
    static std::vector<std::string> boxes;
    return boxes;
}

// Keeps the text, drops the other arguments and answers at once, so a failed build never waits for
// someone to press a button.
int KeepBox(MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int)
{
    Boxes().push_back(text);
    return 0;
}

// Pixels whose channels tell x and y apart: (x * 16 + 1, y * 16 + 2, x + y, 255 - x).
std::vector<uint8_t> Pattern(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // The casts wrap at 256: x = 16 gives 257, stored as 1, so in a 300-wide image red
            // repeats every 16 columns. Blue and alpha still tell such columns apart.
            p[0] = uint8_t(x * 16 + 1);
            p[1] = uint8_t(y * 16 + 2);
            p[2] = uint8_t(x + y);
            p[3] = uint8_t(255 - x);
        }
    return pixels;
}

// Rows are tightly packed, four bytes a pixel: (3, 2) in a 16-wide image starts at byte (2 * 16 +
// 3) * 4 = 140. Nothing is range-checked, so callers must clamp or test x and y first.
Rgba At(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

class TextureTest : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        Boxes().clear();
        MessageBox_SetHandler(KeepBox);
        // If this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(GR_BeginFrame());
        Matrix identity = Matrix_Identity();
        GR_SetMatrices(&identity, &identity, &identity);
        // With blending on, a texel's alpha would mix it with what the target already held.
        g_RenderStateManager.SetRenderState(eRS_AlphaBlendEnable, 0);
    }
    void TearDown() override
    {
        GR_EndFrame(false);
        for (Texture* texture : m_textures) GR_Texture_Free(texture);
        // Takes KeepBox out again, so later tests in the same process don't add to this list.
        MessageBox_SetHandler(nullptr);
        GraphicsDeviceFixture::TearDown();
    }

    // Hands the freeing over to TearDown and returns its argument, so a create call can be wrapped
    // in place. A test must not free a kept texture itself, or it would be freed twice.
    Texture* Keep(Texture* texture)
    {
        m_textures.push_back(texture);
        return texture;
    }

    // The texture over the whole screen target, one texel per cell of a 2 x 2 grid or so.
    void DrawWhole(Texture* texture)
    {
        // Four vertices of 24 bytes in strip order: top left, top right, bottom left, bottom
        // right. v = 0 sits at y = 1, so the image's first row lands at the top of the screen.
        auto* v = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, texture, 24, 4));
        ASSERT_NE(v, nullptr);
        GfxTest_Vertex24(v, -1, 1, 0, 0xFFFFFFFF, 0, 0);
        GfxTest_Vertex24(v + 24, 1, 1, 0, 0xFFFFFFFF, 1, 0);
        GfxTest_Vertex24(v + 48, -1, -1, 0, 0xFFFFFFFF, 0, 1);
        GfxTest_Vertex24(v + 72, 1, -1, 0, 0xFFFFFFFF, 1, 1);
        // Vertices are only batched until this flush. The tests look at the texture's record, the
        // message boxes and the screen straight after DrawWhole returns, so the draw has to be
        // submitted here.
        GR_VB_Flush();
    }

    std::vector<Texture*> m_textures;
};

} // namespace

TEST_F(TextureTest, MipChainsAreCutAtTheMipCountAndBoxFiltered)
{
    struct Case {
        int width, height, mipCount;
        uint32_t levels;
    };
    // Levels include the full-size one. A mip count of 0 asks for the whole chain: 300, 150, 75,
    // 37, 18, 9, 4, 2, 1 makes 9. A count of 3 gives the base plus three, so 4. For 5 x 3 the
    // chain is 5 x 3, 2 x 1, 1 x 1.
    const Case cases[] = {{300, 200, 0, 9}, {300, 200, 3, 4}, {1, 4, 0, 3}, {5, 3, 0, 3}};
    g_RenderStateManager.SetSamplerState(0, eSS_MipEnable, 1);
    GR_VB_Flush();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " mips " + std::to_string(c.mipCount));
        std::vector<uint8_t> pixels = Pattern(c.width, c.height);
        Texture* texture = Keep(GR_Texture_CreateFromRGBA(pixels.data(), c.width, c.height, nullptr));
        // The count has to be in place before the bind below, since the record checked after it
        // already carries its number of levels.
        texture->mipCount = c.mipCount;
        GR_D3D_SetTexture(0, texture);
        ASSERT_NE(texture->record, nullptr);
        EXPECT_EQ(texture->record->desc.mipLevels, c.levels);
        // Each level read back is the CPU box filter of the one above, to the bit.
        std::vector<uint8_t> level = pixels;
        int w = c.width, h = c.height;
        for (uint32_t index = 1; index < c.levels; ++index) {
            // Sides halve rounding down but stop at 1, so 1 x 4 goes to 1 x 2 and then 1 x 1
            // instead of reaching a zero width.
            int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
            std::vector<uint8_t> next(size_t(nw) * size_t(nh) * 4);
            Texture_BoxFilterLevel(level.data(), w, h, next.data());
            uint32_t rw = 0, rh = 0;
            std::vector<Rgba> read = GfxTest_ReadTexture(*GR_D3D_Device, texture->record->texture, &rw, &rh, index);
            // The sizes are settled before the pixels are compared: a larger level would make At
            // read past the end of next.
            ASSERT_EQ(rw, uint32_t(nw));
            ASSERT_EQ(rh, uint32_t(nh));
            EXPECT_TRUE(GfxTest_ComparePixels(
                "mip", read, rw, rh, [&](uint32_t x, uint32_t y) { return At(next, nw, int(x), int(y)); }, 0));
            // The next round filters the CPU's own level, not the one read back, so an error in
            // one level isn't carried into the expected values of those below it.
            level.swap(next);
            w = nw;
            h = nh;
        }
        // Empties the stage before the next case, and before TearDown frees the textures.
        GR_D3D_SetTexture(0, nullptr);
    }
    // One column: each texel the mean of two, rounded down.
    const uint8_t column[] = {10, 20, 30, 40, 11, 21, 31, 41, 0, 0, 0, 0, 255, 255, 255, 255};
    uint8_t halved[8];
    Texture_BoxFilterLevel(column, 1, 4, halved);
    // (10 + 11) / 2 = 10.5 gives 10, and (0 + 255) / 2 = 127.5 gives 127. Rounding up would give
    // 11 and 128.
    EXPECT_EQ(std::vector<uint8_t>(halved, halved + 8), (std::vector<uint8_t>{10, 20, 30, 40, 127, 127, 127, 127}));
    // The state manager is global, so the setting is put back for whatever runs next.
    g_RenderStateManager.SetSamplerState(0, eSS_MipEnable, 0);
}

// A 16 x 16 image goes into a 32 x 32 texture. A linear filter at the image's edge then meets a
// copy of the last texel before it meets the empty part.
TEST_F(TextureTest, ASmallerImageRepeatsItsLastColumnAndRow)
{
    std::vector<uint8_t> pixels = Pattern(16, 16);
    Texture* texture = Keep(GR_Texture_Create(32, 32, 0, 0, 6));
    ASSERT_TRUE(GR_Texture_Prepare(texture));
    ASSERT_TRUE(GR_Texture_CopyPixels(texture, 16, 16, pixels.data()));
    uint32_t w = 0, h = 0;
    std::vector<Rgba> read = GfxTest_ReadTexture(*GR_D3D_Device, texture->record->texture, &w, &h);
    EXPECT_TRUE(GfxTest_ComparePixels(
        "edge", read, w, h,
        [&](uint32_t x, uint32_t y) {
            // Column 16 and row 16 clamp to 15, so texel (16, 5) equals (15, 5) and the corner
            // (16, 16) equals (15, 15). From 17 on the texture must still be zero: the repeat is
            // one texel wide.
            if (x <= 16 && y <= 16) return At(pixels, 16, std::min(int(x), 15), std::min(int(y), 15));
            return Rgba{0, 0, 0, 0};
        },
        0));
}

TEST_F(TextureTest, EveryPageFormGivesItsPixels)
{
    std::vector<uint8_t> rgba = Pattern(2, 2);
    // The header is 16 bytes: the tag, then width, height and a pixel form, each 32 bits with the
    // low byte first. The form is 0 for four-byte pixels and 1 for 5-6-5, as in raw16 below, where
    // the bytes 0x00, 0xF8 make 0xF800, full red.
    std::vector<uint8_t> raw32 = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    raw32.insert(raw32.end(), rgba.begin(), rgba.end());
    // 5-6-5: red, green, blue, white.
    std::vector<uint8_t> raw16 = {'R', 'A', 'W', ' ', 2,    0,    0,    0,    2,    0,    0,    0,
                                  1,   0,   0,   0,   0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> png;
    ASSERT_TRUE(WritePNG_ToMemory(rgba.data(), 2, 2, &png));
    std::vector<uint8_t> fioq = Qoi_Encode(rgba.data(), 2, 2);
    std::vector<uint8_t> zoq = Qoi_EncodePacked(rgba.data(), 2, 2);
    // The format is the one the finished texture must report. The same creation arguments go with
    // each page, so the 11 expected for 5-6-5 has to come from the page's own data.
    struct Case {
        const char* name;
        const std::vector<uint8_t>* data;
        uint32_t format;
        Rgba topLeft, bottomRight;
    };
    const Case cases[] = {
        {"RAW 32-bit", &raw32, 6, At(rgba, 2, 0, 0), At(rgba, 2, 1, 1)},
        {"RAW 5-6-5", &raw16, 11, Rgba{255, 0, 0, 255}, Rgba{255, 255, 255, 255}},
        {"PNG", &png, 6, At(rgba, 2, 0, 0), At(rgba, 2, 1, 1)},
        {"fioq", &fioq, 6, At(rgba, 2, 0, 0), At(rgba, 2, 1, 1)},
        {"2zoq", &zoq, 6, At(rgba, 2, 0, 0), At(rgba, 2, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturePageDescription description;
        Texture* texture = Keep(
            GR_Texture_CreateFromData(c.data->data(), uint32_t(c.data->size()), &description, 6, false));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(description.width, 2);
        EXPECT_EQ(description.bitsPerPixel, c.format == 11 ? 16 : 32);
        DrawWhole(texture);
        uint32_t w = 0, h = 0;
        std::vector<Rgba> screen = ReadScreen(&w, &h);
        ASSERT_EQ(screen.size(), size_t(w) * h);
        Rgba first = c.topLeft, last = c.bottomRight;
        first.a = last.a = 255; // the screen keeps no alpha of its own here
        // The opposite corners show up a flip: the pattern's top left is (1, 2, 0), its bottom
        // left (1, 18, 1) and its bottom right (17, 18, 2), far outside the tolerance of 1.
        Rgba gotFirst = screen[0], gotLast = screen.back();
        gotFirst.a = gotLast.a = 255;
        EXPECT_TRUE(GfxTest_Near(gotFirst, first, 1));
        EXPECT_TRUE(GfxTest_Near(gotLast, last, 1));
    }
    // Data of no known form, and a RAW page shorter than its pixels, make no texture.
    const uint8_t unknown[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
    EXPECT_EQ(GR_Texture_CreateFromData(unknown, sizeof unknown, nullptr, 6, false), nullptr);
    // 31 bytes where the header and four pixels need 32. The results here are expected to be null,
    // so they aren't passed to Keep.
    std::vector<uint8_t> shortRaw(raw32.begin(), raw32.end() - 1);
    EXPECT_EQ(GR_Texture_CreateFromData(shortRaw.data(), uint32_t(shortRaw.size()), nullptr, 6, false), nullptr);
}

TEST_F(TextureTest, AfterADeviceLossEveryTextureIsBuiltAgainOnItsNextBind)
{
    std::vector<uint8_t> rgba = Pattern(2, 2);
    std::vector<uint8_t> png;
    ASSERT_TRUE(WritePNG_ToMemory(rgba.data(), 2, 2, &png));
    Texture* page = Keep(GR_Texture_CreateFromData(png.data(), uint32_t(png.size()), nullptr, 6, false));
    // One texture comes from encoded page data and one from bare pixels, so both ways of making
    // one are rebuilt. The test hands over no pixels again after the reset.
    Texture* plain = Keep(GR_Texture_CreateFromRGBA(rgba.data(), 2, 2, nullptr));
    // Binding makes the records, so that the reset has something to release.
    GR_D3D_SetTexture(0, page);
    GR_D3D_SetTexture(1, plain);
    // The frame SetUp opened is closed before the reset, and the one opened after it is left for
    // TearDown to end.
    GR_EndFrame(false);
    GR_D3D_ResetDevice();
    ASSERT_TRUE(GR_BeginFrame());
    EXPECT_EQ(page->record, nullptr) << "the reset's texture flush released it; nothing is made before it is used";
    EXPECT_EQ(plain->record, nullptr);
    for (Texture* texture : {page, plain}) {
        DrawWhole(texture);
        ASSERT_NE(texture->record, nullptr);
        // A record carries the generation of the device it was made for, so a stale one left from
        // before the reset would fail here.
        EXPECT_EQ(texture->record->generation, g_GraphicsDevice.generation);
        std::vector<Rgba> screen = ReadScreen();
        ASSERT_FALSE(screen.empty());
        // The pattern's first texel is (1, 2, 0). Alpha is set to 0 on both sides to leave it out
        // of the comparison.
        EXPECT_TRUE(GfxTest_Near(Rgba{screen[0].r, screen[0].g, screen[0].b, 0}, Rgba{1, 2, 0, 0}, 1));
    }
}

TEST_F(TextureTest, APageTooLargeShowsTheSizeMessageAndDrawsWhite)
{
    // The width bytes 0x20, 0x4E make 0x4E20 = 20000, and the height is 1.
    std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 0x20, 0x4E, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The pixels are filled with 0x40, a dark grey, so the white found on the screen can't have
    // come from the page.
    raw.resize(16 + 20000 * 4, 0x40);
    Texture* texture = Keep(GR_Texture_CreateFromData(raw.data(), uint32_t(raw.size()), nullptr, 6, false));
    // Creation succeeds despite the size; the limit is met only when a draw builds the texture.
    ASSERT_NE(texture, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DrawWhole(texture);
        ASSERT_EQ(Boxes().size(), size_t(attempt + 1)) << "the message comes at every build attempt";
        EXPECT_EQ(Boxes().back(),
                  "Attempting to create a texture of size 20000 x 1 in SetupD3DTexture, this is bigger than "
                  "the maximum allowable dimension (16384)\n");
    }
    std::vector<Rgba> screen = ReadScreen();
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(GfxTest_Near(screen[100], Rgba{255, 255, 255, 255}));
}

TEST_F(TextureTest, BlockCompressionIsACapabilityAndItsAbsenceDrawsWhite)
{
    EXPECT_TRUE(GR_D3D_Device->HasCapability(GpuCapability::TextureCompressionS3TC)) << "llvmpipe offers S3TC";
    Texture* compressed = Keep(GR_Texture_Create(8, 8, 0, 0, 1));
    ASSERT_TRUE(GR_Texture_Prepare(compressed));
    EXPECT_EQ(compressed->record->desc.format, GpuFormat::BC1Unorm);
    // Switched on only after the first texture is built, so the test sees compression both offered
    // and refused.
    Gpu_TestHooks().noTextureCompression = true;
    Texture* refused = Keep(GR_Texture_Create(8, 8, 0, 0, 3));
    DrawWhole(refused);
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind from position 0 matches only at the start. That tests a prefix and leaves the line
    // number after it out of the comparison.
    EXPECT_EQ(Boxes()[0].rfind(
                  "Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateTexture2D at line ", 0),
              0u);
    EXPECT_EQ(GR_D3D_GetTexture(0), nullptr) << "the stage fell back to the white texture";
    std::vector<Rgba> screen = ReadScreen();
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(GfxTest_Near(screen[0], Rgba{255, 255, 255, 255}));
}

TEST_F(TextureTest, ReadsAndWritesAreClippedToTheTexture)
{
    std::vector<uint8_t> rgba = Pattern(8, 8);
    Texture* texture = Keep(GR_Texture_CreateFromRGBA(rgba.data(), 8, 8, nullptr));
    uint8_t* read = GR_Texture_ReadPixels(texture, -2, -2, 4, 4);
    ASSERT_NE(read, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The block starts at (-2, -2), so its first two columns and rows lie outside and read
            // as zero. Its texel (2, 2) is the texture's (0, 0).
            Rgba want = (x < 2 || y < 2) ? Rgba{0, 0, 0, 0} : At(rgba, 8, x - 2, y - 2);
            EXPECT_TRUE(GfxTest_Near(At(std::vector<uint8_t>(read, read + 64), 4, x, y), want, 0)) << x << "," << y;
        }
    // The pixels come in a buffer that the caller owns and returns to the memory manager.
    MemoryManager::Free(read);
    EXPECT_EQ(GR_Texture_ReadPixels(texture, 8, 0, 4, 4), nullptr) << "wholly right of the texture";
    EXPECT_EQ(GR_Texture_ReadPixels(texture, 0, 0, 0, 4), nullptr);
    // One row more than 16384, the largest dimension named in the size message.
    EXPECT_EQ(GR_Texture_ReadPixels(texture, 0, 0, 1, 16385), nullptr);
    EXPECT_EQ(GR_GetPixel(-1, 0), 0u);
    EXPECT_EQ(GR_GetPixel(64, 0), 0u);

    Texture* target = Keep(GR_Texture_Create(100, 100, 0, 0, 6));
    std::vector<uint8_t> block = Pattern(10, 10);
    GR_Texture_WritePixels(block.data(), target, -5, 0, 10, 10);
    uint32_t w = 0, h = 0;
    std::vector<Rgba> written = GfxTest_ReadTexture(*GR_D3D_Device, target->record->texture, &w, &h);
    EXPECT_TRUE(GfxTest_ComparePixels(
        "write", written, w, h,
        [&](uint32_t x, uint32_t y) {
            // Written at x = -5, the block loses its first five columns: its column 5 lands in
            // column 0 and its column 9 in column 4. The rest of the target stays zero.
            return x < 5 && y < 10 ? At(block, 10, int(x) + 5, int(y)) : Rgba{0, 0, 0, 0};
        },
        0));
    // The screen's pixel as the read-back gives it: in the clear colour's own layout.
    GR_D3D_Clear(0xFF336699u, 1.0f, 0, kClearTarget);
    // The three colour bytes differ, so red and blue swapped would read 0xFF996633.
    EXPECT_EQ(GR_GetPixel(3, 3), 0xFF336699u);
}
