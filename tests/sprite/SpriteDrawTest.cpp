// Sprite drawing through the textured quads, read back from the vertex batch's flush recorder
// on the recording back end: frame choice, culling, and the entries that refuse nine-slices.
#include "sprite/Sprite.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "sprite/Bitmap.h"
#include "sprite/CBitmap32.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

class SpriteDrawing : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        static const uint8_t kPixels[16 * 4 * 4] = {};
        m_page = TexturePage_CreateFromRGBA(16, 4, kPixels, sizeof kPixels);
        // Four 4 x 4 frames side by side; frame f is shifted f pixels right inside its image.
        m_sprite.m_width = 8;
        m_sprite.m_height = 4;
        m_sprite.m_frameCount = 4;
        for (int16_t f = 0; f < 4; ++f) {
            TexturePageEntry* entry = TexturePageEntry_Create();
            *entry = TexturePageEntry{int16_t(f * 4), 0, 4, 4, f, 0, 4, 4, 8, 4, int16_t(m_page)};
            m_sprite.m_entries.push_back(entry);
        }
        m_sprite.m_ownsEntries = true;
        m_sprite.ComputeBoundingRadius();
        const Matrix identity = Matrix_Identity();
        GR_SetMatrix(eMatrixWorld, &identity);
        GR_SetCullRect(0, 0, 64, 48, 0);
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        m_sprite.Free();
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        RecordedDeviceFixture::TearDown();
    }

    // The left x of every quad drawn since the last call.
    std::vector<float> QuadLefts()
    {
        GR_VB_Flush();
        std::vector<float> lefts;
        for (const VertexBatchFlushRecord& record : m_records)
            for (size_t at = 0; at + 6 * 24 <= record.vertices.size(); at += 6 * 24) {
                float x;
                std::memcpy(&x, record.vertices.data() + at + 12, 4);
                lefts.push_back(x);
            }
        m_records.clear();
        return lefts;
    }

    int32_t m_page = -1;
    CSprite m_sprite;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(SpriteDrawing, FrameChoice)
{
    // Frame f starts f pixels right of the drawing position.
    m_sprite.Draw(4.7f, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(QuadLefts(), std::vector<float>{10});
    m_sprite.Draw(-0.5f, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(QuadLefts(), std::vector<float>{13});
    m_sprite.DrawSimple(-0.5f, 10, 10);
    EXPECT_EQ(QuadLefts(), std::vector<float>{10});
    m_sprite.DrawStretched(-1, 10, 10, 16, 8, 0xFFFFFF, 1);
    EXPECT_EQ(QuadLefts(), std::vector<float>{16});
    // Stretched to no width, nothing.
    m_sprite.DrawStretched(0, 10, 10, 0, 8, 0xFFFFFF, 1);
    EXPECT_TRUE(QuadLefts().empty());
}

TEST_F(SpriteDrawing, CullingByTheCircle)
{
    GR_CullRect_Update();
    const CullRect cull = GR_GetWorldCullRect();
    const float r = float(m_sprite.m_boundingRadius);
    struct Case {
        const char* what;
        float x, y;
        bool drawn;
    };
    const Case cases[] = {
        {"inside", 20, 20, true},
        {"touching the right edge", cull.right + r, 20, true},
        {"just past the right edge", cull.right + r + 1, 20, false},
        {"touching the top", 20, cull.top - r, true},
        {"just past the bottom", 20, cull.bottom + r + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sprite.Draw(0, c.x, c.y, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(QuadLefts().size(), c.drawn ? 1u : 0u);
    }
    // A part mirrored back into the view is drawn where it lands.
    m_sprite.DrawGeneral(0, 0, 0, 10, 10, cull.right + 6, 20, -1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_EQ(QuadLefts().size(), 1u);
    m_sprite.DrawGeneral(0, 0, 0, 10, 10, cull.right + 16, 20, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_TRUE(QuadLefts().empty());
    Sprite_SetCullingDisabled(true);
    m_sprite.Draw(0, 1000, 1000, 1, 1, 0, 0xFFFFFF, 1);
    Sprite_SetCullingDisabled(false);
    EXPECT_EQ(QuadLefts().size(), 1u);
}

TEST_F(SpriteDrawing, InstanceEntriesTruncateTheImageIndexAndCullByTheirOwnRadius)
{
    GR_CullRect_Update();
    const float right = GR_GetWorldCullRect().right;
    const float r = float(m_sprite.m_boundingRadius);
    struct Case {
        const char* what;
        float imageIndex, x, xscale;
        std::vector<float> full, simple;
    };
    const Case cases[] = {
        {"4.7 wraps to frame 0", 4.7f, 10, 1, {10}, {10}},
        {"-0.5 truncates to frame 0", -0.5f, 10, 1, {10}, {10}},
        {"2.9 truncates to frame 2", 2.9f, 10, 1, {12}, {12}},
        {"-1 is the last frame", -1.0f, 10, 1, {13}, {13}},
        // Past the view by the unscaled radius: the full entry reaches back by its scale.
        {"scaled back into view", 0, right + r + 1, 3, {right + r + 1}, {}},
        {"mirrored back into view", 0, right + r + 1, -3, {right + r + 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteInstanceView view;
        view.imageIndex = c.imageIndex;
        view.x = c.x;
        view.y = 10;
        view.xscale = c.xscale;
        m_sprite.DrawForInstance(view);
        EXPECT_EQ(QuadLefts(), c.full);
        m_sprite.DrawSimpleForInstance(view);
        EXPECT_EQ(QuadLefts(), c.simple);
    }
    // Nothing without frames, and the current instance is left as it was.
    m_sprite.m_frameCount = 0;
    m_sprite.DrawForInstance(SpriteInstanceView{});
    m_sprite.DrawSimpleForInstance(SpriteInstanceView{});
    EXPECT_TRUE(QuadLefts().empty());
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
    m_sprite.m_frameCount = 4;
}

// Every quad corner (x, y) flushed since the last call, in flush order.
std::vector<std::pair<float, float>> Corners(std::vector<VertexBatchFlushRecord>& records, size_t* flushes)
{
    GR_VB_Flush();
    std::vector<std::pair<float, float>> corners;
    for (const VertexBatchFlushRecord& record : records)
        for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
            float xy[2];
            std::memcpy(xy, record.vertices.data() + at + 12, 8);
            corners.emplace_back(xy[0], xy[1]);
        }
    *flushes = records.size();
    records.clear();
    return corners;
}

Matrix Placement(float degrees, float scale, float x, float y)
{
    Matrix m = Matrix_RotationZ(degrees);
    for (int i : {0, 1, 4, 5}) m.m[i] *= scale;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

// A sprite drawn under a transform of its own lands where that transform as the world matrix
// would put it, and many such draws share one batch: the world matrix is never changed.
TEST_F(SpriteDrawing, APlacedSpriteIsWhereItsTransformPutsItInTheOpenBatch)
{
    const Matrix placements[] = {Placement(30, 2, 15, 7), Placement(-90, 0.5f, 40, 30), Placement(0, 1, 3, 4)};
    size_t flushes = 0;
    m_sprite.Draw(1, 2, 1, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<std::pair<float, float>> plain = Corners(m_records, &flushes);
    ASSERT_FALSE(plain.empty());
    for (const Matrix& placement : placements) m_sprite.DrawPlaced(1, placement, 2, 1, 1, 1, 0xFFFFFF, 1);
    const std::vector<std::pair<float, float>> placed = Corners(m_records, &flushes);
    EXPECT_EQ(flushes, 1u);
    ASSERT_EQ(placed.size(), plain.size() * std::size(placements));
    for (size_t p = 0; p < std::size(placements); ++p) {
        SCOPED_TRACE(p);
        const float* m = placements[p].m;
        for (size_t i = 0; i < plain.size(); ++i) {
            const auto [x, y] = plain[i];
            EXPECT_NEAR(placed[p * plain.size() + i].first, x * m[0] + y * m[4] + m[12], 1e-4);
            EXPECT_NEAR(placed[p * plain.size() + i].second, x * m[1] + y * m[5] + m[13], 1e-4);
        }
    }
    Matrix world;
    GR_GetMatrix(eMatrixWorld, &world);
    const Matrix identity = Matrix_Identity();
    EXPECT_EQ(std::memcmp(&world, &identity, sizeof world), 0);
}

TEST_F(SpriteDrawing, APlacedSpriteIsCulledWhereItsTransformPutsIt)
{
    GR_CullRect_Update();
    const float right = GR_GetWorldCullRect().right;
    const float r = float(m_sprite.m_boundingRadius);
    struct Case {
        const char* what;
        Matrix placement;
        float x;
        bool drawn;
    };
    const float outside = right + r + 1;
    const Case cases[] = {
        {"moved out of view", Placement(0, 1, outside, 0), 0, false},
        {"moved back into view", Placement(0, 1, 10 - outside, 10), outside, true},
        // Past the right edge by twice the radius: out of view at its own size, in at four times it.
        {"at its size", Placement(0, 1, right + 2 * r - outside, 10), outside, false},
        {"grown back into view", Placement(0, 4, right + 2 * r - 4 * outside, 10), outside, true},
        {"turned out of view", Placement(180, 1, -r - 1, 10), 0, false},
    };
    size_t flushes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sprite.DrawPlaced(0, c.placement, c.x, 10, 1, 1, 0xFFFFFF, 1);
        EXPECT_EQ(Corners(m_records, &flushes).empty(), !c.drawn);
    }
}

// The frame 0 of the fixture widened to its whole 8 x 4 image, with insets 2, 1, 2, 1 on.
class NineSliceDrawing : public SpriteDrawing {
protected:
    void SetUp() override
    {
        SpriteDrawing::SetUp();
        *m_sprite.m_entries[0] = TexturePageEntry{0, 0, 8, 4, 0, 0, 8, 4, 8, 4, int16_t(m_page)};
        m_sprite.SetNineSlice(new CNineSliceData());
        CNineSliceData& slice = *m_sprite.m_nineSlice;
        slice.left = slice.right = 2;
        slice.top = slice.bottom = 1;
        slice.enabled = true;
    }

    struct Drawn {
        size_t requests = 0, vertices = 0;
        float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
        float firstX = 0;
    };
    Drawn Flushed()
    {
        GR_VB_Flush();
        Drawn d;
        for (const VertexBatchFlushRecord& record : m_records) {
            ++d.requests;
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24, ++d.vertices) {
                float xy[2];
                std::memcpy(xy, record.vertices.data() + at + 12, 8);
                if (d.vertices == 0) d.firstX = xy[0];
                d.left = std::min(d.left, xy[0]);
                d.right = std::max(d.right, xy[0]);
                d.top = std::min(d.top, xy[1]);
                d.bottom = std::max(d.bottom, xy[1]);
            }
        }
        m_records.clear();
        return d;
    }
};

TEST_F(NineSliceDrawing, StretchedCellsAreOneRequestPlacedByTheEntry)
{
    m_sprite.m_originX = 4;
    m_sprite.m_originY = 2;
    struct Case {
        const char* what;
        std::function<void()> draw;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"scaled about the origin", [&] { m_sprite.Draw(0, 20, 20, 2, 2, 0, 0xFFFFFF, 1); }, 12, 16, 28, 24},
        {"mirrored", [&] { m_sprite.Draw(0, 20, 20, -2, 1, 0, 0xFFFFFF, 1); }, 12, 18, 28, 22},
        {"turned a quarter", [&] { m_sprite.Draw(0, 20, 20, 2, 2, 90, 0xFFFFFF, 1); }, 16, 12, 24, 28},
        {"stretched: no origin offset", [&] { m_sprite.DrawStretched(0, 20, 20, 16, 8, 0xFFFFFF, 1); }, 20, 20, 36, 28},
        {"by the instance's transform",
         [&] {
             SpriteInstanceView view;
             view.x = view.y = 20;
             view.xscale = view.yscale = 2;
             m_sprite.DrawForInstance(view);
         },
         12, 16, 28, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw();
        const Drawn d = Flushed();
        EXPECT_EQ(d.requests, 1u);
        EXPECT_EQ(d.vertices, 54u);
        EXPECT_NEAR(d.left, c.left, 1e-4);
        EXPECT_NEAR(d.top, c.top, 1e-4);
        EXPECT_NEAR(d.right, c.right, 1e-4);
        EXPECT_NEAR(d.bottom, c.bottom, 1e-4);
    }
    // The all-stretch case never touches the cache.
    EXPECT_TRUE(m_sprite.m_nineSlice->stale);
}

// What no quad's corners can show (the nine-slice grid keeps its borders' size) is drawn under the
// transform set as the world matrix, which is then put back.
TEST_F(NineSliceDrawing, APlacedNineSliceIsDrawnUnderItsTransformAsTheWorld)
{
    const Matrix placement = Placement(0, 2, 10, 5);
    m_sprite.Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const Drawn unplaced = Flushed();
    m_sprite.DrawPlaced(0, placement, 0, 0, 1, 1, 0xFFFFFF, 1);
    const Drawn placed = Flushed();
    // The vertices are the unplaced grid's, sent before the world matrix went back.
    EXPECT_EQ(placed.requests, 1u);
    EXPECT_EQ(placed.vertices, unplaced.vertices);
    EXPECT_EQ(placed.left, unplaced.left);
    EXPECT_EQ(placed.right, unplaced.right);
    Matrix world;
    GR_GetMatrix(eMatrixWorld, &world);
    const Matrix identity = Matrix_Identity();
    EXPECT_EQ(std::memcmp(&world, &identity, sizeof world), 0);
}

TEST_F(NineSliceDrawing, TiledGeometryIsCachedForItsSizeFrameAndSprite)
{
    CNineSliceData& slice = *m_sprite.m_nineSlice;
    slice.tileModes[4] = NINE_SLICE_REPEAT;
    m_sprite.DrawStretched(0, 0, 0, 20, 4, 0xFFFFFF, 1);
    // Centre 4 wide over 16: four tiles in place of one quad.
    EXPECT_EQ(Flushed().vertices, 54u + 18u);
    EXPECT_FALSE(slice.stale);
    EXPECT_EQ(slice.cachedWidth, 20);
    // A mark in the cache shows whether the next draw reuses it.
    slice.geometry.positions[0] = 99;
    m_sprite.DrawStretched(0, 0, 0, 20, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Flushed().firstX, 99);
    m_sprite.DrawStretched(0, 0, 0, 24, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Flushed().firstX, 0);
    slice.geometry.positions[0] = 99;
    slice.stale = true;
    m_sprite.DrawStretched(0, 0, 0, 24, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Flushed().firstX, 0);
    // Hidden everywhere: nothing but the corners.
    slice.tileModes = {4, 4, 4, 4, 4};
    slice.stale = true;
    m_sprite.DrawStretched(0, 0, 0, 24, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Flushed().vertices, 24u);
}

// A frame that cannot be drawn (its entry names no page) is reported once for the sprite, by its
// name, or by its index when it has none; a sprite that draws says nothing.
TEST_F(SpriteDrawing, AFailedDrawIsReportedOnceForTheSprite)
{
    struct Case {
        const char* name;
        const char* reported;
    } cases[] = {{"spr_lost", "spr_lost"}, {nullptr, "#3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        TexturePageEntry entry = *m_sprite.m_entries[0];
        entry.page = -1;
        CSprite lost;
        lost.m_name = c.name;
        lost.m_index = 3;
        lost.m_frameCount = 1;
        lost.m_entries = {&entry};
        TErrStreamConsole errors;
        {
            ConsoleRedirect redirect(g_ErrorConsole, &errors);
            for (int frame = 0; frame < 3; ++frame) {
                lost.DrawSimple(0, 10, 10);
                lost.Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
                m_sprite.DrawSimple(0, 10, 10);
            }
        }
        EXPECT_EQ(errors.GetText(), std::string("Error attempting to draw sprite (7) ") + c.reported + "\n");
        EXPECT_EQ(QuadLefts().size(), 3u);
        lost.m_entries.clear();
    }
}

TEST_F(SpriteDrawing, NineSliceSpritesRefuseThePartEntries)
{
    m_sprite.SetNineSlice(new CNineSliceData());
    m_sprite.m_nineSlice->enabled = true;
    EXPECT_THROW(m_sprite.DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFF, 1), RuntimeError);
    EXPECT_THROW(m_sprite.DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1), RuntimeError);
    EXPECT_THROW(m_sprite.DrawPos(0, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFF, 1), RuntimeError);
    EXPECT_TRUE(QuadLefts().empty());
}

} // namespace

namespace {

TEST_F(SpriteDrawing, SpritesMadeFromBitmapsGetPagesAndEntriesOfTheirOwn)
{
    CSprite made;
    made.m_width = 3;
    made.m_height = 2;
    made.m_frameCount = 2;
    for (int i = 0; i < 2; ++i) made.m_bitmaps.push_back(std::make_unique<CBitmap32>(3, 2, 0xFF));
    made.InitTextures();
    ASSERT_EQ(made.m_textureIds.size(), 2u);
    EXPECT_GE(made.m_textureIds[1], 0);
    made.CreateFrameTextures();
    ASSERT_EQ(made.m_entries.size(), 2u);
    EXPECT_TRUE(made.m_ownsEntries);
    EXPECT_EQ(made.m_entries[1]->page, made.m_textureIds[1]);
    EXPECT_EQ(made.m_entries[1]->originalWidth, 3);
    made.Draw(1, 5, 5, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(QuadLefts(), std::vector<float>{5});
    made.Free();
    EXPECT_TRUE(made.m_entries.empty());
}

} // namespace

namespace {

// Frames read back from their page (the recording device reads no pixels; the GL tests compare
// them): each bitmap the size of its image shrunk by the page's scale.
TEST_F(SpriteDrawing, ReadBackFramesAreSizedByTheirPagesScale)
{
    // A 4 x 2 page: texel (x, y) has red x, green y and alpha 255.
    uint8_t pixels[4 * 2 * 4];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = pixels + (y * 4 + x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 0;
            p[3] = 255;
        }
    const int16_t page = int16_t(TexturePage_CreateFromRGBA(4, 2, pixels, sizeof pixels));
    CSprite sprite;
    sprite.m_width = 6;
    sprite.m_height = 3;
    sprite.m_frameCount = 3;
    sprite.m_bboxMode = 0;
    TexturePageEntry entries[3] = {
        // Texels 1..2 of row 0 placed at (3, 1) of a 6 x 3 image.
        {1, 0, 2, 1, 3, 1, 2, 1, 6, 3, page},
        // Stored at half size: the image is 6 x 3 shrunk to 3 x 1, the texels at (2 / 2, 0).
        {0, 1, 2, 1, 2, 0, 4, 2, 6, 3, page},
        // A source of no width and a crop of none: taken as scale 1, nothing copied.
        {0, 0, 0, 0, 0, 0, 0, 0, 6, 3, page},
    };
    for (TexturePageEntry& entry : entries) sprite.m_entries.push_back(&entry);
    ASSERT_TRUE(sprite.ReadBackFrames());
    ASSERT_EQ(sprite.m_bitmaps.size(), 3u);
    EXPECT_EQ(sprite.m_bitmaps[0]->GetWidth(), 6);
    EXPECT_EQ(sprite.m_bitmaps[1]->GetWidth(), 3);
    EXPECT_EQ(sprite.m_bitmaps[1]->GetHeight(), 1);
    // The frames' rectangles, and a frame as a bitmap.
    EXPECT_EQ(sprite.GetFrameRect(0), (std::array<float, 4>{3, 1, 5, 2}));
    EXPECT_EQ(sprite.GetFrameRect(3), (std::array<float, 4>{}));
    EXPECT_NE(sprite.GetFrameBitmap(1), nullptr);
    EXPECT_EQ(sprite.GetFrameBitmap(-1), nullptr);
    sprite.m_entries.clear();
    // A page that cannot be had keeps the frames read so far.
    entries[1].page = 999;
    for (TexturePageEntry& entry : entries) sprite.m_entries.push_back(&entry);
    EXPECT_FALSE(sprite.ReadBackFrames());
    EXPECT_EQ(sprite.m_bitmaps.size(), 1u);
    sprite.m_entries.clear();
}

} // namespace
