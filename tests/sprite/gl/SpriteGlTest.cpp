// Packed sprites and a tile set on llvmpipe against reference images: a nine-slice sprite in
// every tile mode and mirrored, a sprite through each drawing entry, a tiled background; and
// data-file frames read back from their pages.
#include "sprite/Sprite.h"

#include "DataFileWriter.h"
#include "GfxTestSupport.h"
#include "SpriteTestSupport.h"
#include "SpriteWriter.h"
#include "TextureTestSupport.h"
#include "TilesetWriter.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"
#include "sprite/Bitmap.h"
#include "sprite/CBitmap32.h"
#include "sprite/SpriteTable.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kDarkGreen = 0xFF008000, kBlue = 0xFFFF0000,
                   kDarkBlue = 0xFF800000, kYellow = 0xFF00FFFF, kWhite = 0xFFFFFFFF, kMagenta = 0xFFFF00FF,
                   kCyan = 0xFFFFFF00;

// 12 x 12 with insets of 3: red corners, edges in two shades along their length, and a centre
// of four colours, so that repeats and mirrors show.
uint32_t Panel(int32_t x, int32_t y)
{
    const bool midX = x >= 3 && x < 9, midY = y >= 3 && y < 9;
    if (!midX && !midY) return kRed;
    if (!midY) return x < 6 ? kGreen : kDarkGreen;
    if (!midX) return y < 6 ? kBlue : kDarkBlue;
    return x < 6 ? (y < 6 ? kYellow : kMagenta) : (y < 6 ? kWhite : kCyan);
}

// 8 x 8 quadrants, frame 1 with its colours turned.
uint32_t Quadrants(int32_t x, int32_t y, int32_t frame)
{
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kYellow};
    return colours[((x < 4 ? 0 : 1) + (y < 4 ? 0 : 2) + frame) % 4];
}

class SpritesGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GfxTest_WirePages();
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetTextureInterpolation(false);
        // One unit a pixel, y down, as a room's view.
        GR_SetView2D(0, 0, float(kWidth), float(kHeight), 0);
        TextureTest_Reset();
        Sprite_Reset();
        Background_Shutdown();
        GR_Draw_ResetColourState();
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
        PackAll();
    }
    void TearDown() override
    {
        Sprite_Reset();
        Background_Shutdown();
        TextureTest_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
    }

    // Sprite 0 the nine-slice panel, sprite 1 the quadrants (two frames, origin at the centre),
    // tile set 0 the panel's image cut into 6 x 6 tiles.
    void PackAll()
    {
        PackTextures textures;
        textures.images.push_back(TextureTest_Image("panel", "default", 12, 12, Panel));
        for (int32_t f = 0; f < 2; ++f)
            textures.images.push_back(TextureTest_Image("quadrants" + std::to_string(f), "default", 8, 8,
                                                        [f](int32_t x, int32_t y) { return Quadrants(x, y, f); }));
        std::vector<PackSprite> sprites(2);
        sprites[0].name = "spr_panel";
        sprites[0].width = sprites[0].height = 12;
        sprites[0].frames = {0};
        NineSliceRecord nine;
        nine.left = nine.top = nine.right = nine.bottom = 3;
        nine.enabled = true;
        sprites[0].nineSlice = nine;
        sprites[1].name = "spr_quadrants";
        sprites[1].width = sprites[1].height = 8;
        sprites[1].originX = sprites[1].originY = 4;
        sprites[1].frames = {1, 2};
        std::vector<PackTileset> tilesets(1);
        tilesets[0].name = "ts_panel";
        tilesets[0].hasImage = true;
        tilesets[0].image = 0;
        std::string error;
        ASSERT_TRUE(Pack_LayOutTextures(&textures, &error)) << error;
        Pack_PrepareSprites(&sprites, textures);
        DataFileWriter file;
        Pack_WriteTextures(file, textures);
        Pack_WriteSprites(file, sprites, textures, 2);
        Pack_WriteTilesets(file, tilesets, textures, 2);
        m_image = file.Finish();
        ASSERT_TRUE(TextureTest_Load(&m_image, &error)) << error;
        ASSERT_TRUE(SpriteTest_ReadChunk(&m_image, CHUNK_SPRT, SPRT_Load, 2, &error)) << error;
        ASSERT_TRUE(SpriteTest_ReadChunk(&m_image, CHUNK_BGND, BGND_Load, 2, &error)) << error;
        m_panel = Sprite_Get(0);
        m_quadrants = Sprite_Get(1);
        ASSERT_NE(m_panel, nullptr);
        ASSERT_NE(m_panel->m_nineSlice, nullptr);
        ASSERT_NE(m_quadrants, nullptr);
    }

    bool Compare(const char* name)
    {
        uint32_t width = 0, height = 0;
        const std::vector<Rgba> screen = ReadScreen(&width, &height);
        const ::testing::AssertionResult same = GfxTest_CompareReference(name, screen, width, height);
        EXPECT_TRUE(same);
        return bool(same);
    }

    std::vector<uint8_t> m_image;
    CSprite* m_panel = nullptr;
    CSprite* m_quadrants = nullptr;
};

TEST_F(SpritesGl, ANineSliceSpriteInEveryTileModeAndMirrored)
{
    CNineSliceData& slice = *m_panel->m_nineSlice;
    // Stretch, repeat, mirror and once in a row; hidden, then repeat drawn with a negative width
    // (the whole grid mirrored: its tiles run from the right).
    const float places[5][2] = {{1, 1}, {22, 1}, {43, 1}, {1, 24}, {22, 24}};
    for (uint32_t mode = 0; mode < 5; ++mode) {
        slice.tileModes = {mode, mode, mode, mode, mode};
        slice.stale = true;
        m_panel->DrawStretched(0, places[mode][0], places[mode][1], 18, 18, 0xFFFFFF, 1);
    }
    slice.tileModes = {1, 1, 1, 1, 1};
    m_panel->Draw(0, 61, 24, -1.5f, 1.5f, 0, 0xFFFFFF, 1);
    Compare("nineslice_modes");
}

TEST_F(SpritesGl, ASpriteThroughEachDrawingEntry)
{
    CSprite& s = *m_quadrants;
    s.Draw(0, 6, 6, 1, 1, 0, 0xFFFFFF, 1);
    s.Draw(1, 22, 7, 1.25f, -1.25f, 30, 0xFFFFFF, 1);
    s.DrawSimple(0, 38, 6);
    s.DrawStretched(1, 48, 2, 14, 6, 0xFFFFFF, 1);
    s.DrawPart(0, 2, 2, 4, 4, 2, 16, 2, 2, 0xFFFFFF, 1);
    s.DrawGeneral(0, 0, 0, 8, 8, 16, 22, 1, 1, 45, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x404040, 1);
    s.DrawPos(0, 32, 16, 44, 18, 42, 28, 30, 26, 0xFFFFFF, 1);
    s.Draw(0, 54, 22, 1, 1, 0, 0x00FFFF, 0.5f);
    GR_SetCullRect(0, 34, 64, 14, 0);
    s.DrawTiled(1, 3, 36, 1, 1, true, false, 0, 0, 64, 48, 0xFFFFFF, 1);
    Compare("sprite_entries");
}

TEST_F(SpritesGl, ATiledBackground)
{
    const CBackground* background = Background_Get(0);
    ASSERT_NE(background, nullptr);
    GR_SetCullRect(0, 0, 64, 48, 0);
    EXPECT_TRUE(background->DrawTiled(5, 3, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFF, 1));
    Compare("background_tiled");
}

TEST_F(SpritesGl, DataFileFramesAreReadBackFromTheirPages)
{
    CSprite& s = *m_quadrants;
    ASSERT_TRUE(s.ReadBackFrames());
    ASSERT_EQ(s.m_bitmaps.size(), 2u);
    for (int32_t f = 0; f < 2; ++f) {
        const CBitmap32& bitmap = *s.m_bitmaps[size_t(f)];
        ASSERT_EQ(bitmap.GetWidth(), 8);
        ASSERT_EQ(bitmap.GetHeight(), 8);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(bitmap.Pixels()[y * 8 + x], Quadrants(x, y, f)) << "frame " << f << " at " << x << ", " << y;
    }
    EXPECT_EQ(s.GetFrameRect(1), (std::array<float, 4>{0, 0, 8, 8}));
    EXPECT_NE(s.GetFrameBitmap(1), nullptr);
    // The automatic box reads the frames back for its computation and lets them go.
    s.m_bitmaps.clear();
    s.SetBBoxMode(1);
    s.SetBBoxMode(0);
    EXPECT_TRUE(s.m_bitmaps.empty());
    EXPECT_EQ(s.m_bbox.right, 7);
    EXPECT_EQ(s.m_bbox.bottom, 7);
}

} // namespace
