// Tilemaps drawn on the recording back end: which cells of a map a view draws, and the texture
// corners a tile word gives its quad (mirror, flip, a quarter turn, the mask, an empty animation
// frame), as the batch receives them.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "RecordTestSupport.h"
#include "SpriteTestSupport.h"
#include "TilesetWriter.h"
#include "gfx/DrawState.h"
#include "gfx/VertexBatch.h"
#include "layer/Layer.h"
#include "layer/LayerElementDraw.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// One vertex of a recorded batch (u, v, colour, x, y, z).
struct Corner {
    float u, v, x, y;
};

Corner CornerAt(const VertexBatchFlushRecord& record, size_t vertex)
{
    float f[6];
    std::memcpy(f, record.vertices.data() + vertex * 24, sizeof f);
    return {f[0], f[1], f[3], f[4]};
}

class TilemapDraw : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        Background_Shutdown();
        Layer_SetGlobalTileMask(kTilemapDefaultMask);
        static const uint8_t kPixels[64 * 64 * 4] = {};
        const int32_t page = TexturePage_CreateFromRGBA(64, 64, kPixels, sizeof kPixels);
        m_entry = TexturePageEntry_Create();
        *m_entry = TexturePageEntry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(page)};
        // 16 x 16 tiles, 4 a row, two frames each; tile 5's second frame is empty.
        PackTileset set;
        set.name = "ts_grid";
        set.tiles = BackgroundTilesRecord{16, 16, 0, 0, 4, 2, 8, 0};
        for (uint32_t tile = 0; tile < 8; ++tile) set.tileIds.insert(set.tileIds.end(), {tile, tile == 5 ? 0 : tile});
        DataFileWriter file;
        Pack_WriteTilesets(file, {set}, PackTextures{}, 2);
        m_image = file.Finish();
        std::string error;
        ASSERT_TRUE(SpriteTest_ReadChunk(&m_image, CHUNK_BGND, BGND_Load, 2, &error)) << error;
        ASSERT_NE(Background_Get(0), nullptr);
        Background_Get(0)->m_image = m_entry;
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        Background_Shutdown();
        TexturePageEntry_Free(m_entry);
        TexturePage_FreeAll();
        RecordedDeviceFixture::TearDown();
    }

    // What the batch receives for the map at (0, 0) seen through the view.
    static std::vector<VertexBatchFlushRecord> Draw(const CLayerElement& element, const float view[4])
    {
        std::vector<VertexBatchFlushRecord> records;
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
        LayerTilemap_Draw(element, 0, 0, view);
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(nullptr);
        return records;
    }

    // A square map of tile set 0 whose every cell holds the word.
    static CLayerElement Map(int32_t side, uint32_t word)
    {
        CLayerElement element;
        element.kind = kLayerElementTilemap;
        element.tilemap.tileset = 0;
        element.tilemap.width = element.tilemap.height = side;
        element.tilemap.cells.assign(size_t(side) * size_t(side), word);
        return element;
    }

    // A 4 x 4 map of one word drawn through the view (20, 20, 10, 10).
    static std::vector<VertexBatchFlushRecord> DrawThroughSmallView(uint32_t word, uint32_t mask, float frame)
    {
        CLayerElement element = Map(4, word);
        element.tilemap.mask = mask;
        element.tilemap.frame = frame;
        const float view[4] = {20, 20, 10, 10};
        return Draw(element, view);
    }

    TexturePageEntry* m_entry = nullptr;
    std::vector<uint8_t> m_image;
};

// Tile 5 lies at column 1, row 1 of the image: u and v from 0.25 to 0.5.
TEST_F(TilemapDraw, TheViewDrawsOneCellWhoseCornersFollowTheTileWord)
{
    constexpr float L = 0.25f, R = 0.5f;
    struct Case {
        const char* name;
        uint32_t word, mask;
        // u, v of the top-left, top-right, bottom-left and bottom-right corners.
        std::array<float, 8> uv;
    };
    const Case cases[] = {
        {"plain", 5, kTilemapDefaultMask, {L, L, R, L, L, R, R, R}},
        {"mirrored and flipped", 0x30000005, kTilemapDefaultMask, {R, R, L, R, R, L, L, L}},
        {"a quarter turn clockwise", 0x40000005, kTilemapDefaultMask, {L, R, L, L, R, R, R, L}},
        {"flags masked away", 0x70000005, 0x7FFFF, {L, L, R, L, L, R, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<VertexBatchFlushRecord> records = DrawThroughSmallView(c.word, c.mask, 0);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].vertices.size(), 6u * 24u);
        EXPECT_EQ(records[0].primitive, ePrimTriangleList);
        // Triangles (top-left, top-right, bottom-left) and (bottom-left, top-right, bottom-right),
        // over the cell (16, 16)-(32, 32).
        const size_t kCorners[4] = {0, 1, 2, 5};
        const float kX[4] = {16, 32, 16, 32}, kY[4] = {16, 16, 32, 32};
        for (int i = 0; i < 4; ++i) {
            const Corner corner = CornerAt(records[0], kCorners[i]);
            EXPECT_FLOAT_EQ(corner.x, kX[i]) << "corner " << i;
            EXPECT_FLOAT_EQ(corner.y, kY[i]) << "corner " << i;
            EXPECT_FLOAT_EQ(corner.u, c.uv[size_t(i) * 2]) << "corner " << i;
            EXPECT_FLOAT_EQ(corner.v, c.uv[size_t(i) * 2 + 1]) << "corner " << i;
        }
        EXPECT_EQ(std::memcmp(records[0].vertices.data() + 2 * 24, records[0].vertices.data() + 3 * 24, 24), 0);
        EXPECT_EQ(std::memcmp(records[0].vertices.data() + 1 * 24, records[0].vertices.data() + 4 * 24, 24), 0);
    }
}

TEST_F(TilemapDraw, ATableEntryOfZeroLeavesTheCellEmptyForThatFrame)
{
    EXPECT_TRUE(DrawThroughSmallView(5, kTilemapDefaultMask, 1.5f).empty());
    EXPECT_EQ(DrawThroughSmallView(4, kTilemapDefaultMask, 1.5f).size(), 1u);
}

// A map larger than one request: every visible cell is drawn once, in requests the batch joins.
TEST_F(TilemapDraw, AViewOverMoreCellsThanOneRequestDrawsEachOnce)
{
    CLayerElement element = Map(200, 3);
    // Holes: every seventh cell is empty and takes no vertices.
    for (size_t i = 0; i < element.tilemap.cells.size(); i += 7) element.tilemap.cells[i] = 0;
    const float view[4] = {0, 0, 1600, 1600};
    const std::vector<VertexBatchFlushRecord> records = Draw(element, view);
    size_t vertices = 0;
    for (const VertexBatchFlushRecord& record : records) vertices += record.vertices.size() / 24;
    // Columns and rows 0 to 100 (the one holding the view's far edge included).
    size_t expected = 0;
    for (size_t row = 0; row <= 100; ++row)
        for (size_t column = 0; column <= 100; ++column) expected += (row * 200 + column) % 7 != 0 ? 6 : 0;
    EXPECT_EQ(vertices, expected);
    EXPECT_GT(records.size(), 1u);
}

// draw_tile: one tile in the draw colour and alpha, its frame wrapped into the tile's two, the
// global mask taking the flags it leaves out.
TEST_F(TilemapDraw, ATileIsDrawnInTheDrawColourWithItsFrameWrappedAndTheGlobalMask)
{
    struct Case {
        const char* name;
        uint32_t word;
        int32_t frame;
        uint32_t globalMask;
        bool drawn;
        float uL, vT; // the top-left corner's texture place
    };
    const Case cases[] = {
        {"frame 7 of 2 is the second", 4, 7, kTilemapDefaultMask, true, 0, 0.25f},
        {"tile 5's second frame is empty", 5, 7, kTilemapDefaultMask, false, 0, 0},
        {"-1 is the last frame", 5, -1, kTilemapDefaultMask, false, 0, 0},
        {"mirrored", 0x10000004, 0, kTilemapDefaultMask, true, 0.25f, 0.25f},
        {"the global mask takes the mirror", 0x10000004, 0, 0x7FFFF, true, 0, 0.25f},
    };
    GR_Draw_SetColour(0x123456);
    GR_Draw_SetAlpha(0.5f);
    const float screen[4] = {0, 0, 64, 48};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_SetGlobalTileMask(c.globalMask);
        std::vector<VertexBatchFlushRecord> records;
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
        LayerTileset_DrawTile(*Background_Get(0), c.word, c.frame, 8.5f, 4, screen);
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(nullptr);
        if (!c.drawn) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].vertices.size(), 6u * 24u);
        const Corner topLeft = CornerAt(records[0], 0);
        EXPECT_FLOAT_EQ(topLeft.x, 8);
        EXPECT_FLOAT_EQ(topLeft.y, 4);
        EXPECT_FLOAT_EQ(topLeft.u, c.uL);
        EXPECT_FLOAT_EQ(topLeft.v, c.vT);
        for (size_t vertex = 0; vertex < 6; ++vertex) {
            uint32_t colour;
            std::memcpy(&colour, records[0].vertices.data() + vertex * 24 + 8, 4);
            EXPECT_EQ(colour, GR_Draw_GetColour()) << vertex;
        }
    }
    GR_Draw_ResetColourState();
}

} // namespace
