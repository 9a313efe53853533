// Text drawn on llvmpipe into a 256 x 128 surface against a reference image: a font baked by the
// packer, the same face added at run time (its glyphs rendered into the glyph cache), a sprite
// font, a colour gradient and a 30-degree transform.
#include "FontTestSupport.h"
#include "GfxTestSupport.h"
#include "core/MemoryManager.h"
#include "draw/DrawShapes.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/data/GeneralInfo.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Both tests draw into an off-screen surface of this size, then read it back into memory to judge
// the result. The fixture opens a frame around each test and afterwards clears the surfaces,
// sprites, fonts and pages it left. One test compares the whole board with a stored picture, the
// other counts lit pixels inside and outside the measured text box. Each must push the surface,
// draw, flush and pop before reading.
constexpr int kBoardWidth = 256;
constexpr int kBoardHeight = 128;

class TextGl : public GraphicsDeviceFixture {
protected:
    // A failed assertion here skips the test body, but TearDown still runs. Colour state is reset
    // at both ends, so one test's colour or alpha does not tint the next.
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetTextureInterpolation(false);
        GR_Draw_ResetColourState();
    }
    void TearDown() override
    {
        GR_Draw_ResetColourState();
        Surface_Reset();
        GR_EndFrame(false);
        Sprite_FreeAll();
        FontTest_Reset();
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }
    // Gives the pixels row by row, 256 x 128 x 4 = 131072 bytes, or an empty vector when the
    // surface yields none. The buffer is the caller's to release, so it is copied and then freed
    // through MemoryManager.
    static std::vector<Rgba> Read(int32_t surface)
    {
        uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kBoardWidth, kBoardHeight);
        if (!pixels) return {};
        std::vector<Rgba> out(size_t(kBoardWidth) * kBoardHeight);
        std::memcpy(out.data(), pixels, out.size() * 4);
        MemoryManager::Free(pixels);
        return out;
    }
};

// A strip of three 8 x 10 frames: a bar, a box and a cross, each in its own colour.
int32_t DigitSprite()
{
    std::vector<uint8_t> pixels(24 * 10 * 4, 0);
    // Frames share rows of 24 pixels, so the box's last corner, x = 15 and y = 9, lies at byte (9
    // x 24 + 15) x 4 = 924 of 960.
    const auto set = [&](int x, int y, uint32_t rgba) { std::memcpy(&pixels[size_t(y * 24 + x) * 4], &rgba, 4); };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            if (x == 3 || x == 4) set(x, y, 0xFF00FFFF);
            if (y == 0 || y == 9 || x == 0 || x == 7) set(8 + x, y, 0xFFFF8000);
            // The second diagonal is x = 8 - y, which stays within the frame for rows 1 to 8 only.
            if (x == y || x == 7 - y + 1) set(16 + x, y, 0xFF40FF40);
        }
    auto sprite = std::make_unique<CSprite>();
    Sprite_LoadFromBitmap(sprite.get(), pixels.data(), 24, 10, 3, false, false, false, 0, 0, true);
    // The unique_ptr gives up ownership here and will not delete the sprite; TearDown frees it
    // through Sprite_FreeAll.
    return Sprite_Add(sprite.release(), "spr_glyphs");
}

TEST_F(TextGl, FontsGradientsAndTransforms)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    PackFont packed;
    packed.name = "fnt_baked";
    std::string error;
    // Size 14 and the bounds 32 and 126 match the run-time font below, so the two lines of text
    // differ by how their glyphs are made.
    ASSERT_TRUE(FontBaker_Bake(bytes, 14, {{32, 126}}, true, &packed.baked, &error)) << error;
    std::vector<uint8_t> image;
    ASSERT_TRUE(FontTest_Load({packed}, FONT_RECORD_ASCENDER_FORMAT, &image, &error)) << error;
    const int32_t trueType = Font_AddTrueType("DejaVuSans.ttf", 14, false, false, 32, 126);
    ASSERT_GE(trueType, 0);
    // The string pairs characters with frames in order: 1 is the bar, 2 the box and 3 the cross.
    const int32_t spriteFont = Font_AddSpriteExt(DigitSprite(), "123", true, 2);
    ASSERT_GE(spriteFont, 0);

    const int32_t surface = Surface_Create(kBoardWidth, kBoardHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_PushTarget(0, surface));
    // The view matches the surface size, so one text unit covers one pixel.
    GR_SetView2D(0, 0, float(kBoardWidth), float(kBoardHeight), 0);
    GR_Draw_Clear(0xFF302010);
    GR_Draw_SetAlpha(1);
    GR_Draw_SetColour(0xFFFFFF);
    Text_SetFont(0);
    Text_Draw(4, 2, "Baked: Wave AV", -1, -1);
    GR_Draw_SetColour(0x80FFFF);
    Text_SetFont(trueType);
    Text_Draw(4, 24, "Added: Wave AV", -1, -1);
    Text_SetFont(spriteFont);
    Text_Draw(4, 48, "12 3 321", -1, -1);
    Text_SetFont(0);
    Text_DrawColour(4, 64, "Gradient", -1, -1, 0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 1.0f);
    // The gradient call carried its own colours; the turned text takes the current one, still
    // 0x80FFFF until this line.
    GR_Draw_SetColour(0xFFFFFF);
    Text_DrawTransformed(150, 110, "Turned", -1, -1, 1.0f, 1.0f, 30.0f);
    Text_SetHAlign(1);
    Text_DrawTransformedColour(200, 20, "Half", -1, -1, 2.0f, 1.0f, 0.0f, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF,
                               0.75f);
    Text_SetHAlign(0);
    // Batched quads must be drawn while the surface is still the target, hence the flush before
    // the pop.
    GR_VB_Flush();
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_CompareReference("text-board", Read(surface), kBoardWidth, kBoardHeight, 2));
}

// An older data file's default font is the built-in bitmap font, whose texture is made from the
// built-in image's own pixels: its text lights pixels only inside the text's box.
TEST_F(TextGl, AnOlderGamesDefaultFontDrawsFromTheBuiltInImage)
{
    g_GeneralInfo.majorVersion = 1;
    const int32_t surface = Surface_Create(kBoardWidth, kBoardHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_PushTarget(0, surface));
    GR_SetView2D(0, 0, float(kBoardWidth), float(kBoardHeight), 0);
    GR_Draw_Clear(0xFF000000);
    GR_Draw_SetAlpha(1);
    GR_Draw_SetColour(0xFFFFFF);
    // With -1 no loaded font is chosen, so text falls back to the default font, which depends on
    // the major version set above.
    Text_SetFont(-1);
    Text_Draw(10, 10, "HELLO", -1, -1);
    const int32_t width = Text_StringWidth("HELLO", -1, -1);
    const int32_t height = Text_StringHeight("HELLO", -1, -1);
    GR_VB_Flush();
    ASSERT_TRUE(Surface_PopTarget());
    // The version is restored only after drawing and measuring, so both use the same default font.
    g_GeneralInfo = GeneralInfo{};

    const std::vector<Rgba> pixels = Read(surface);
    // An empty read stops here, before the loop indexes the vector.
    ASSERT_EQ(pixels.size(), size_t(kBoardWidth) * kBoardHeight);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kBoardHeight; ++y)
        for (int x = 0; x < kBoardWidth; ++x) {
            const Rgba& p = pixels[size_t(y) * kBoardWidth + x];
            // Text is white on black, so red alone tells lit from unlit; pixels below half
            // brightness are ignored.
            if (p.r < 128) continue;
            const bool inBox = x >= 10 && x < 10 + width && y >= 10 && y < 10 + height;
            (inBox ? inside : outside) += 1;
        }
    EXPECT_GT(width, 0);
    // Without a minimum, a blank surface would pass the check that nothing is lit outside.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

} // namespace
