// A packed atlas drawn by the textured quads on llvmpipe against reference images: whole,
// part, general, turned and tiled; and an unloaded external page drawn with the fallback image
// until its own texture arrives.
#include "sprite/TexturedQuad.h"

#include "GfxTestSupport.h"
#include "TextureTestSupport.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "lib/LoadSave.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Packs small generated images into texture pages, writes and loads them, draws them and compares
// the screen with reference images or computed colours. The fixture gives each test a temporary
// directory and a view of one unit a pixel. A test fills a PackTextures and calls Pack, then
// fetches entries with TPAG_Get by the order in which the images were added. Colours here hold red
// in the low byte, so kRed, 0xFF0000FF, reads back as 255, 0, 0.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kYellow = 0xFF00FFFF;

// 10 x 10: a transparent border of 2 around four 3 x 3 quadrants.
uint32_t Quadrants(int32_t x, int32_t y)
{
    // Opaque texels run from 2 to 7 both ways and split at 5: 2 to 4 is the left or top half, 5 to
    // 7 the right or bottom.
    if (x < 2 || y < 2 || x > 7 || y > 7) return 0;
    return x < 5 ? (y < 5 ? kRed : kBlue) : (y < 5 ? kGreen : kYellow);
}

class TexturedQuadsGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GfxTest_WirePages();
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        // Without interpolation, enlarged texels keep hard edges and their exact colours, so
        // single pixels can be compared.
        GR_SetTextureInterpolation(false);
        // One unit a pixel, y down, as a room's view.
        GR_SetView2D(0, 0, float(kWidth), float(kHeight), 0);
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        // The process id in the name keeps runs side by side from writing into each other's
        // directory.
        m_root = fs::temp_directory_path() / ("textured-quads-gl-" + std::to_string(::getpid()));
        fs::create_directories(m_root);
        // Set before Pack runs, since it writes the page files under this same directory and then
        // loads.
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
        // Opaque black is the background that the reference images and the last test's comparison
        // start from.
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
    }
    void TearDown() override
    {
        TextureTest_Reset();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
    }

    // Writes the page files before loading. A failed ASSERT here leaves only this helper, so the
    // test itself goes on.
    void Pack(PackTextures* textures)
    {
        m_image = TextureTest_Pack(textures);
        std::string error;
        ASSERT_TRUE(Pack_WriteTexturePageFiles(*textures, m_root.string(), &error)) << error;
        ASSERT_TRUE(TextureTest_Load(&m_image, &error)) << error;
    }

    fs::path m_root;
    // A member rather than a local of Pack, so the packed data lasts as long as the test that
    // draws from it.
    std::vector<uint8_t> m_image;
};

TEST_F(TexturedQuadsGl, APackedAtlasDrawnWholePartGeneralTurnedAndTiled)
{
    PackTextures textures;
    textures.groups.push_back(TextureTest_Group("atlas", "png"));
    textures.images.push_back(TextureTest_Image("quadrants", "atlas", 10, 10, Quadrants));
    textures.images.push_back(TextureTest_Image(
        "dots", "atlas", 4, 4, [](int32_t x, int32_t y) { return x == y ? 0xFFFFFFFFu : 0xFF404040u; }));
    Pack(&textures);
    TexturePageEntry* quadrants = TPAG_Get(0);
    TexturePageEntry* dots = TPAG_Get(1);
    // Covers rows 34 to 47, ahead of the draw that tiles both ways.
    GR_SetCullRect(0, 34, 64, 14, 0);
    ASSERT_TRUE(TPE_DrawTiled(dots, 0, 0, 1, 1, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(TPE_Draw(quadrants, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    // Takes only the red quadrant, 3 x 3 texels from (2, 2), and doubles it to 6 x 6 pixels at
    // (10, 2).
    ASSERT_TRUE(TPE_DrawPart(quadrants, 2, 2, 3, 3, 10, 2, 2, 2, 0, 0xFFFFFF, 1));
    // The corner colours alternate between white and half grey, so the reference image also shows
    // how they are spread across the quad.
    ASSERT_TRUE(TPE_DrawGeneral(quadrants, 0, 0, 10, 10, 18, 0, 1, 1, 0, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x808080, 1));
    // 0.7853982 is a quarter of pi, 45 degrees. The origin (5, 5) is the image's centre, so it
    // turns about the point (44, 12) at twice its size.
    ASSERT_TRUE(TPE_Draw(quadrants, 5, 5, 44, 12, 2, 2, 0.7853982f, 0xFFFFFF, 1));
    // The whole page (both images with their bleed) in a row across the screen.
    ASSERT_TRUE(TexturePage_DrawTiled(dots->page, 0, 0, 3, 22, 1, 1, true, false, 0, 0, 64, 48, 0xFFFFFF, 1));
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> screen = ReadScreen(&width, &height);
    EXPECT_TRUE(GfxTest_CompareReference("textured_quads", screen, width, height));
    // The whole image with its cropped border: the red quadrant starts at (2, 2).
    EXPECT_TRUE(GfxTest_Near(screen[2 * width + 2], Rgba{255, 0, 0, 255}));
    // (7, 7) is the last opaque texel, in the yellow quadrant. A crop one texel out of place would
    // show black here.
    EXPECT_TRUE(GfxTest_Near(screen[7 * width + 7], Rgba{255, 255, 0, 255}));
}

TEST_F(TexturedQuadsGl, AnUnloadedPageDrawsTheFallbackUntilItsOwnTextureArrives)
{
    PackTextures textures;
    // Only the second group is marked as external, so its page has no texture of its own when the
    // first draw comes.
    textures.groups = {TextureTest_Group("atlas", "png"), TextureTest_Group("far", "png", true)};
    // The name has to match the image added below, which is the one borrowed by pages not yet
    // loaded.
    textures.embedded.push_back(PackEmbeddedImage{"fallbacktexture", "", "atlas"});
    textures.images.push_back(TextureTest_Image(
        "fallbacktexture", "atlas", 2, 2, [](int32_t x, int32_t y) { return x == y ? 0xFFFF00FFu : 0xFF800080u; }));
    textures.images.push_back(TextureTest_Image("far", "far", 8, 8, [](int32_t, int32_t) { return kGreen; }));
    Pack(&textures);
    TexturePageEntry* far = TPAG_Get(1);
    // A reference to the live page, so the later checks see its state change.
    const TexturePage& page = *TexturePage_GetIfUsed(far->page);
    // No job pool: the asynchronous load this draw starts cannot go anywhere, so the fallback stays.
    ASSERT_TRUE(TPE_Draw(far, 0, 0, 4, 4, 4, 4, 0, 0xFFFFFF, 1));
    // The draw succeeds although the page's own texture is absent; the flag records that the one
    // in use is borrowed.
    EXPECT_EQ(page.substituted, 1);
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> substituted = ReadScreen(&width, &height);
    EXPECT_TRUE(GfxTest_CompareReference("fallback_texture", substituted, width, height));

    TextureLoadManager_Get().Reset();
    // Groups are numbered in the order they were added: 0 is atlas, 1 is far.
    ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(1, true, false));
    EXPECT_EQ(page.substituted, 0);
    // Drawn at twice its size from (40, 4), it covers columns 40 to 55. The fallback drawing ended
    // at column 35, so the pixel tested at (46, 10) can't be left over from it.
    ASSERT_TRUE(TPE_Draw(far, 0, 0, 40, 4, 2, 2, 0, 0xFFFFFF, 1));
    const std::vector<Rgba> screen = ReadScreen(&width, &height);
    EXPECT_TRUE(GfxTest_Near(screen[10 * width + 46], Rgba{0, 255, 0, 255}));
}

TEST_F(TexturedQuadsGl, AFreedFallbackIsNeverDrawnByThePagesThatBorrowedIt)
{
    PackTextures textures;
    // Here the fallback's group is external too, so it must be loaded by hand before the draw and
    // can be unloaded after it.
    textures.groups = {TextureTest_Group("fallbacks", "png", true), TextureTest_Group("far", "png", true)};
    textures.embedded.push_back(PackEmbeddedImage{"fallbacktexture", "", "fallbacks"});
    textures.images.push_back(
        TextureTest_Image("fallbacktexture", "fallbacks", 2, 2, [](int32_t, int32_t) { return kBlue; }));
    textures.images.push_back(TextureTest_Image("far", "far", 8, 8, [](int32_t, int32_t) { return kGreen; }));
    Pack(&textures);
    ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(0, true, false));
    TexturePageEntry* far = TPAG_Get(1);
    const TexturePage& page = *TexturePage_GetIfUsed(far->page);
    ASSERT_TRUE(TPE_Draw(far, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_EQ(page.substituted, 1);
    // Unloading the fallback's group frees its texture: the borrower gives it back at once.
    EXPECT_TRUE(TextureLoadManager_Get().UnloadGroup(0));
    // With the pointer cleared, the page no longer refers to the texture that was just freed.
    EXPECT_EQ(page.texture, nullptr);
    EXPECT_EQ(page.substituted, 0);
    // Wipes what the first draw left, so the final comparison sees only what the next draw does.
    GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
    // With neither its own texture nor a fallback, the draw reports failure and leaves the screen
    // black.
    EXPECT_FALSE(TPE_Draw(far, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> screen = ReadScreen(&width, &height);
    EXPECT_TRUE(GfxTest_ComparePixels("freed_fallback", screen, width, height, [](uint32_t, uint32_t) {
        return Rgba{0, 0, 0, 255};
    }));
}

} // namespace
