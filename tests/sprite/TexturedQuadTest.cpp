// The textured quads' vertices as the batch draws them, through its flush recorder on the
// recording back end.
#include "sprite/TexturedQuad.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "gfx/DrawState.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <cmath>
#include <cstring>

namespace {

// One decoded vertex. The member order differs from the batch's byte order, so Drawn() fills it
// field by field.
struct V {
    float x, y, z;
    uint32_t colour;
    float u, v;
    bool operator==(const V& o) const
    {
        // Positions and coordinates may differ by 1e-4 to absorb float rounding, while colours
        // must match exactly, since one step of alpha is what separates truncating from rounding.
        const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f; };
        return near(x, o.x) && near(y, o.y) && near(z, o.z) && colour == o.colour && near(u, o.u) && near(v, o.v);
    }
};

std::ostream& operator<<(std::ostream& out, const V& v)
{
    // Switches back to decimal after the colour, so that later numbers on the same stream are not
    // printed in hex.
    return out << "(" << v.x << ", " << v.y << " z" << v.z << " #" << std::hex << v.colour << std::dec << " uv " << v.u
               << ", " << v.v << ")";
}

// Gives each test one page and one cropped entry on it, and captures what the batch flushes. Tests
// draw, then call Drawn() to flush, decode and empty the capture, so each call sees just the draws
// made since the previous one.
class TexturedQuads : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        GR_Draw_SetColour(0xFFFFFF);
        // Quad() expects z = 3 in every vertex, so the two values must change together.
        GR_SetDrawDepth(3);
        // A 4 x 2 page with its texture exactly that size.
        static const uint8_t kPixels[32] = {};
        m_page = TexturePage_CreateFromRGBA(4, 2, kPixels, sizeof kPixels);
        // The entry takes the 2 x 2 texels at (1, 0) of the page and places them at (3, 1) inside
        // an 8 x 4 image. On the 4 x 2 page that gives u from 1/4 to 3/4 and v from 0 to 2/2, the
        // coordinates expected throughout.
        m_entry = TexturePageEntry_Create();
        *m_entry = TexturePageEntry{1, 0, 2, 2, 3, 1, 2, 2, 8, 4, int16_t(m_page)};
        // Flushing before the recorder is attached keeps vertices left in the batch out of the
        // first test's records.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is detached before the fixture
        // goes away.
        GR_VB_SetFlushRecorder(nullptr);
        // The services are global; resetting them stops a camera callback set by one test from
        // reaching the next.
        TexturedQuad_Services() = TexturedQuadServices{};
        TexturePageEntry_Free(m_entry);
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        GR_SetDrawDepth(0);
        RecordedDeviceFixture::TearDown();
    }

    // Every vertex drawn since the last call, in order.
    std::vector<V> Drawn()
    {
        // Vertices still waiting in the batch have no record yet, so they must be flushed before
        // the records are read.
        GR_VB_Flush();
        std::vector<V> out;
        for (const VertexBatchFlushRecord& record : m_records) {
            EXPECT_EQ(record.stride, 24u);
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
                V v;
                // A vertex is 24 bytes: u, v, colour, x, y, z, four bytes each. Copying with
                // memcpy avoids reading floats through a byte pointer.
                const uint8_t* p = record.vertices.data() + at;
                std::memcpy(&v.u, p, 4);
                std::memcpy(&v.v, p + 4, 4);
                std::memcpy(&v.colour, p + 8, 4);
                std::memcpy(&v.x, p + 12, 4);
                std::memcpy(&v.y, p + 16, 4);
                std::memcpy(&v.z, p + 20, 4);
                out.push_back(v);
            }
        }
        m_records.clear();
        return out;
    }

    // The six vertices TL, TR, BR, BR, BL, TL of a quad (corners and coordinates in that order).
    static std::vector<V> Quad(const float p[8], float uL, float vT, float uR, float vB, uint32_t c)
    {
        // Corners run clockwise from the top left, and the two triangles share the diagonal from
        // top left to bottom right. Draws that split the quad along the other diagonal, or start
        // at another corner, can't be compared with this helper.
        const V tl{p[0], p[1], 3, c, uL, vT}, tr{p[2], p[3], 3, c, uR, vT}, br{p[4], p[5], 3, c, uR, vB},
            bl{p[6], p[7], 3, c, uL, vB};
        return {tl, tr, br, br, bl, tl};
    }

    int m_page = -1;
    TexturePageEntry* m_entry = nullptr;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(TexturedQuads, PagesAndEntriesPlaceTheirCorners)
{
    // One draw call and the quad it must yield. Every callback receives both the page and the
    // entry and ignores the one it doesn't need, so a single loop can run page and entry forms
    // alike.
    struct Case {
        const char* name;
        std::function<bool(int page, TexturePageEntry* entry)> draw;
        std::vector<float> corners;
        float uL, vT, uR, vB;
        uint32_t colour;
    };
    // The first case puts the left edge at 10 - 1 * 2 = 8 and the right at 8 + 4 * 2 = 16. The
    // part case starts at its given position, 5, and ends at 5 + 2 * 3 = 11. The entry case starts
    // at 10 + (3 - 1) * 2 = 14, whereas the four-corner form uses its corners as given, without
    // the entry's offset.
    const Case cases[] = {
        // Origin 1, 0; scale 2, 1; alpha 0.5 truncated to 127.
        {"page",
         [](int p, TexturePageEntry*) { return TexturePage_Draw(p, 1, 0, 10, 20, 2, 1, 0, 0x112233, 0.5f); },
         {8, 20, 16, 20, 16, 22, 8, 22},
         0,
         0,
         1,
         1,
         0x7F112233},
        {"page simple",
         [](int p, TexturePageEntry*) { return TexturePage_DrawSimple(p, 1, 2); },
         {1, 2, 5, 2, 5, 4, 1, 4},
         0,
         0,
         1,
         1,
         0xFFFFFFFF},
        {"page part",
         [](int p, TexturePageEntry*) { return TexturePage_DrawPart(p, 1, 1, 2, 1, 5, 6, 3, 2, 0, 0xFF, 1); },
         {5, 6, 11, 6, 11, 8, 5, 8},
         0.25f,
         0.5f,
         0.75f,
         1,
         0xFF0000FF},
        // The target offset (3, 1) less the origin, scaled; the source rectangle's coordinates.
        {"entry",
         [](int, TexturePageEntry* e) { return TPE_Draw(e, 1, 1, 10, 10, 2, 3, 0, 0xFFFFFF, 1); },
         {14, 10, 18, 10, 18, 16, 14, 16},
         0.25f,
         0,
         0.75f,
         1,
         0xFFFFFFFF},
        {"entry simple",
         [](int, TexturePageEntry* e) { return TPE_DrawSimple(e, 10, 10); },
         {13, 11, 15, 11, 15, 13, 13, 13},
         0.25f,
         0,
         0.75f,
         1,
         0xFFFFFFFF},
        {"entry on four corners",
         [](int, TexturePageEntry* e) { return TPE_DrawPos(e, 0, 0, 9, 1, 8, 7, 1, 6, 0x10, 1); },
         {0, 0, 9, 1, 8, 7, 1, 6},
         0.25f,
         0,
         0.75f,
         1,
         0xFF000010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.draw(m_page, m_entry));
        // Drawn() also empties the records, so one case's vertices can't leak into the next.
        EXPECT_EQ(Drawn(), Quad(c.corners.data(), c.uL, c.vT, c.uR, c.vB, c.colour));
    }
}

TEST_F(TexturedQuads, APageOfNoSizeIsDrawnEightByEightAndKeepsThatSize)
{
    TexturePage* page = TexturePage_GetIfUsed(m_page);
    // Clearing the width alone is enough: the height, still 2 here, is replaced by 8 as well, and
    // the texel width becomes 1/8.
    page->width = 0;
    ASSERT_TRUE(TexturePage_Draw(m_page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const float corners[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    EXPECT_EQ(Drawn(), Quad(corners, 0, 0, 1, 1, 0xFFFFFFFF));
    EXPECT_EQ(page->width, 8);
    EXPECT_EQ(page->height, 8);
    EXPECT_FLOAT_EQ(page->texelWidth, 0.125f);
}

TEST_F(TexturedQuads, ACropWidthOfNoneDrawsOnePixelAndStaysOne)
{
    // The entry itself is changed by the draw: the width of 1 is written back, not just used for
    // this quad.
    m_entry->cropWidth = 0;
    ASSERT_TRUE(TPE_Draw(m_entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const std::vector<V> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_FLOAT_EQ(drawn[1].x - drawn[0].x, 1);
    EXPECT_EQ(m_entry->cropWidth, 1);
}

TEST_F(TexturedQuads, TheGeneralFormsTurnFromATenthOfTheThreshold)
{
    // At 0.0005 radians TPE_Draw still treats the quad as unturned, so its top edge stays exactly
    // at the entry's vertical offset, 1. The general form already turns at this angle, which over
    // a width of 2 tilts the edge by about 0.001.
    ASSERT_TRUE(TPE_Draw(m_entry, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1));
    EXPECT_FLOAT_EQ(Drawn()[1].y, 1);
    ASSERT_TRUE(TPE_DrawGeneral(m_entry, 0, 0, 8, 4, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    const std::vector<V> general = Drawn();
    ASSERT_EQ(general.size(), 6u);
    // Turned about the shifted position: the top edge is no longer level.
    EXPECT_NE(general[0].y, general[1].y);
}

TEST_F(TexturedQuads, APartInsideTheCroppedBorderDrawsNothingAndSucceeds)
{
    // The crop covers x 3..5, y 1..3 of the 8 x 4 image.
    EXPECT_TRUE(TPE_DrawPart(m_entry, 0, 0, 3, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    // The first part ends at x = 3, where the crop begins, and this one starts at 6, past its end
    // at 5. Neither overlaps it, so true here means handled, not that anything was drawn.
    EXPECT_TRUE(TPE_DrawGeneral(m_entry, 6, 0, 2, 4, 0, 0, 1, 1, 0, 1, 2, 3, 4, 1));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(TexturedQuads, APartCutOnTheLeftIsShiftedAlongTheTurnedAxis)
{
    // A quarter turn: what was cut off the left (3 pixels, scale 2) moves the start up the screen.
    const float quarter = 1.5707964f;
    // The part starts at y = 1, level with the crop, so nothing is cut off the top and the whole
    // shift comes from the left: 3 * 2 = 6, taking y from 100 to 94 while x stays at 100.
    ASSERT_TRUE(TPE_DrawPart(m_entry, 0, 1, 8, 3, 100, 100, 2, 2, quarter, 0xFFFFFF, 1));
    const std::vector<V> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_NEAR(drawn[0].x, 100, 1e-4);
    EXPECT_NEAR(drawn[0].y, 100 - 3 * 2, 1e-4);
    // TL, TR, BL, TR, BR, BL: the diagonal from top-right to bottom-left.
    EXPECT_EQ(drawn[1], drawn[3]);
    // These two equalities pin the diagonal; Quad()'s order would fail them.
    EXPECT_EQ(drawn[2], drawn[5]);
    EXPECT_NEAR(drawn[1].u, 0.75f, 1e-6);
}

TEST_F(TexturedQuads, CornerIdsMarkTheGeneralFormsCorners)
{
    GR_Draw_SetCornerIdMode(true);
    ASSERT_TRUE(TPE_DrawGeneral(m_entry, 0, 0, 8, 4, 0, 0, 1, 1, 0, 0x10101, 0x10101, 0x10101, 0x10101, 0.5f));
    const std::vector<V> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // 0.5 x 255 rounds to 128.
    // The lowest red bit (0x1) and blue bit (0x10000) carry corners 0 to 3.
    EXPECT_EQ(drawn[0].colour, 0x80000100u);
    // Green keeps its low bit from 0x10101, while the low bits of red and blue are overwritten by
    // the corner number: 1 sets red, 2 sets blue, 3 sets both. Index 3 is passed over because it
    // repeats an earlier corner.
    EXPECT_EQ(drawn[1].colour, 0x80000101u);
    EXPECT_EQ(drawn[2].colour, 0x80010100u);
    EXPECT_EQ(drawn[4].colour, 0x80010101u);
    const uint32_t* white = GR_GetQuadColours(0xFFFFFF, 1);
    // White shows that the bits are cleared as well as set: corner 0 loses both, corner 3 keeps
    // both.
    EXPECT_EQ(white[0], 0xFFFEFFFEu);
    EXPECT_EQ(white[3], 0xFFFFFFFFu);
}

TEST_F(TexturedQuads, TiledPagesRefuseNegativeScalesAndRoundTheirAlpha)
{
    // A refusal returns false and leaves the batch empty, unlike a part that is cropped away,
    // which returns true.
    EXPECT_FALSE(TexturePage_DrawTiled(m_page, 0, 0, 0, 0, -1, 1, true, true, 0, 0, 8, 2, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
    // 4 x 2 tiles from x = 1 (moved back to -3) over a view 0..8 wide and 0..2 high: three fans.
    ASSERT_TRUE(TexturePage_DrawTiled(m_page, 0, 0, 1.4f, 0, 1, 1, true, false, 0, 0, 8, 2, 0xFFFFFF, 0.5f));
    // Consecutive fans join one batch, each tile sent as its own list of 6.
    GR_VB_Flush();
    // The records are checked before Drawn() is called, since that clears them.
    ASSERT_EQ(m_records.size(), 1u);
    EXPECT_EQ(m_records[0].primitive, ePrimTriangleFan);
    const std::vector<V> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 18u);
    // The start of 1.4 becomes 1, then steps back one tile width to -3 to cover the view's left
    // edge. Tiles at -3, 1 and 5 reach x = 9, past the view's 8, giving 3 * 6 = 18 vertices.
    EXPECT_FLOAT_EQ(drawn[0].x, -3);
    EXPECT_FLOAT_EQ(drawn[6].x, 1);
    EXPECT_FLOAT_EQ(drawn[12].x, 5);
    EXPECT_EQ(drawn[0].colour, 0x80FFFFFFu);
    ASSERT_TRUE(TexturePage_Draw(m_page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0.5f));
    // The same alpha of 0.5 gives 0x7F here and 0x80 when tiled, so the two paths can't share one
    // conversion without changing a result.
    EXPECT_EQ(Drawn()[0].colour, 0x7FFFFFFFu);
}

TEST_F(TexturedQuads, TiledEntriesMirrorNegativeScalesOverTheCullRectangle)
{
    GR_SetCullRect(0, 0, 16, 4, 0);
    ASSERT_TRUE(TPE_DrawTiled(m_entry, 0, 0, 0, 0, -1, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    const std::vector<V> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(drawn.size() % 6, 0u);
    // BL, TL, TR, TR, BR, BL; a negative scale mirrors the tile about its start.
    EXPECT_FLOAT_EQ(drawn[2].x - drawn[1].x, -2);
    EXPECT_FLOAT_EQ(drawn[0].y - drawn[1].y, 2);
    // Tiles repeat by the full image width of 8, not the cropped 2, and still advance to the right
    // although the scale is negative.
    EXPECT_FLOAT_EQ(drawn[6].x - drawn[0].x, 8);
}

TEST_F(TexturedQuads, ATiledEntryUnderAPerspectiveCameraOrUntiledIsOneCopyWithItsOrigin)
{
    // The offset less the origin gives 10 + 3 - 1 = 12 and 10 + 1 - 1 = 10, and the crop adds 2
    // each way.
    const float corners[8] = {12, 10, 14, 10, 14, 12, 12, 12};
    ASSERT_TRUE(TPE_DrawTiled(m_entry, 1, 1, 10, 10, 1, 1, false, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn(), Quad(corners, 0.25f, 0, 0.75f, 1, 0xFFFFFFFF));
    g_GraphicsDevice.newDataFormat = true;
    TexturedQuad_Services().perspectiveCamera = [] { return true; };
    // Tiling is requested in both directions here, yet the result must equal the untiled copy
    // above, including its vertex order.
    ASSERT_TRUE(TPE_DrawTiled(m_entry, 1, 1, 10, 10, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn(), Quad(corners, 0.25f, 0, 0.75f, 1, 0xFFFFFFFF));
}

TEST_F(TexturedQuads, ManyTilesGoInChunksOfWholeQuads)
{
    TexturePageEntry* tiny = TexturePageEntry_Create();
    *tiny = TexturePageEntry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, int16_t(m_page)};
    // One-pixel tiles over a 100 x 100 area need 10,000 quads, or 60,000 vertices, which puts the
    // splitting into chunks to work.
    GR_SetCullRect(0, 0, 100, 100, 0);
    ASSERT_TRUE(TPE_DrawTiled(tiny, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    size_t vertices = 0;
    for (const VertexBatchFlushRecord& record : m_records) vertices += record.vertices.size() / 24;
    GR_VB_Flush();
    for (const VertexBatchFlushRecord& record : m_records) vertices += record.vertices.size() / 24;
    TexturePageEntry_Free(tiny);
    // A remainder would mean that a chunk had ended partway through a quad.
    EXPECT_EQ(vertices % 6, 0u);
    EXPECT_GE(vertices, size_t(100 * 100 * 6));
    m_records.clear();
}

} // namespace
