// Layer elements and the application surface drawn on llvmpipe: tilemap cells turned by their
// words, masked and emptied by their animation frame, draw_tile's frame wrapping, a background
// colour filling only the viewport, and a 640 x 360 surface kept in aspect in a 1000 x 1000
// target.

#include <memory>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "QuadrantTileset.h"
#include "TextureTestSupport.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerElementDraw.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"

namespace {

class LayerDrawGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetTextureInterpolation(false);
        GR_SetView2D(0, 0, float(kWidth), float(kHeight), 0);
        TextureTest_Reset();
        Background_Shutdown();
        Layers_Reset();
        Layer_SetGlobalTileMask(kTilemapDefaultMask);
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        Layers_Reset();
        Background_Shutdown();
        Surface_FreeAll();
        TextureTest_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
    }

    void LoadTileset()
    {
        std::string error;
        ASSERT_TRUE(QuadrantTileset_Load(&m_image, &error)) << error;
    }

    static CLayerElement Map(std::vector<uint32_t> cells, int32_t width, uint32_t mask, float frame)
    {
        CLayerElement element;
        element.kind = kLayerElementTilemap;
        element.tilemap.tileset = 0;
        element.tilemap.width = width;
        element.tilemap.height = int32_t(cells.size()) / width;
        element.tilemap.cells = std::move(cells);
        element.tilemap.mask = mask;
        element.tilemap.frame = frame;
        return element;
    }

    std::vector<uint8_t> m_image;
};

TEST_F(LayerDrawGl, TileWordsTurnMaskAndAnimateTheirTiles)
{
    LoadTileset();
    const float screen[4] = {0, 0, float(kWidth), float(kHeight)};
    // Row 1: plain, mirrored, flipped, both, a quarter turn, every flag; row 2: the same words
    // under the mask 0x7FFFF, all plain.
    const std::vector<uint32_t> words = {5, 0x10000005, 0x20000005, 0x30000005, 0x40000005, 0x70000005};
    LayerTilemap_Draw(Map(words, 6, kTilemapDefaultMask, 0), 2, 2, screen);
    LayerTilemap_Draw(Map(words, 6, 0x7FFFF, 0), 2, 14, screen);
    // Frame 1: tile 5 is empty, tile 1 shows tile 2.
    LayerTilemap_Draw(Map({5, 1, 3}, 3, kTilemapDefaultMask, 1), 2, 26, screen);
    // draw_tile at frame 7 of 4 shows frame 3 (tile 4); at -1 frame 3 as well. In the draw
    // colour, white as a game starts.
    GR_Draw_SetColour(0xFFFFFF);
    LayerTileset_DrawTile(*Background_Get(0), 1, 7, 34, 26, screen);
    LayerTileset_DrawTile(*Background_Get(0), 1, -1, 44, 26, screen);
    // A map seen through a small view draws only the cells under it.
    const float small[4] = {12, 40, 6, 4};
    LayerTilemap_Draw(Map(std::vector<uint32_t>(6, 2), 6, kTilemapDefaultMask, 0), 2, 38, small);
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> pixels = ReadScreen(&width, &height);
    EXPECT_TRUE(GfxTest_CompareReference("tile_words", pixels, width, height));
}

TEST_F(LayerDrawGl, ABackgroundWithoutASpriteFillsOnlyTheViewport)
{
    CRoom room;
    CLayer* layer = Room_CreateLayer(&room, 0, "fill");
    CLayerElement element;
    element.kind = kLayerElementBackground;
    element.background = std::make_unique<LayerBackgroundData>();
    element.background->visible = true;
    element.background->sprite = -1;
    element.background->blend = 0x00FF00;
    element.background->alpha = 0.5f;
    GR_SetViewport(8, 8, 32, 24);
    const float rect[4] = {0, 0, 32, 24};
    LayerElement_Draw(&room, layer, &element, rect);
    GR_SetViewport(0, 0, kWidth, kHeight);
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> pixels = ReadScreen(&width, &height);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * width + size_t(x)]; };
    EXPECT_TRUE(GfxTest_Near(at(8, 8), {0, 127, 0, 191}));
    EXPECT_TRUE(GfxTest_Near(at(39, 31), {0, 127, 0, 191}));
    EXPECT_TRUE(GfxTest_Near(at(7, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(GfxTest_Near(at(40, 31), {0, 0, 0, 255}));
    EXPECT_TRUE(GfxTest_Near(at(39, 32), {0, 0, 0, 255}));
    Room_ClearLayers(&room);
}

// Rows whose centres lie inside 218.75 .. 781.25 show the surface; the rows around are bars.
TEST_F(LayerDrawGl, A640By360SurfaceKeptInAspectInA1000SquareLiesBetweenBars)
{
    const int32_t game = Surface_Create(640, 360, -1);
    const int32_t window = Surface_Create(1000, 1000, -1);
    ASSERT_GE(game, 0);
    ASSERT_GE(window, 0);
    ASSERT_TRUE(Surface_PushTarget(0, game));
    GR_SetViewport(0, 0, 640, 360);
    GR_D3D_Clear(0xFF0000FF, 1, 0, kClearTarget);
    ASSERT_TRUE(Surface_PopTarget());
    ASSERT_TRUE(Surface_PushTarget(0, window));
    GR_SetViewport(0, 0, 1000, 1000);
    GR_D3D_Clear(0xFFFF0000, 1, 0, kClearTarget);
    GR_SetView2D(0, 0, 1000, 1000, 0);
    DrawApplicationSurface(game, 0, 0, 1000, 1000, true, true);
    ASSERT_TRUE(Surface_PopTarget());
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Row {
        int32_t y;
        Rgba colour;
    };
    for (const Row& row :
         {Row{0, blue}, Row{218, blue}, Row{219, red}, Row{500, red}, Row{780, red}, Row{781, blue}, Row{999, blue}})
        for (int32_t x : {0, 500, 999})
            EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(window, x, row.y), row.colour)) << x << ", " << row.y;
}

} // namespace
