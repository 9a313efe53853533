// Glyph drawing: each operation's vertices through the batch's flush recorder on the recording
// back end, for a font read from its chunk.
#include "font/Font.h"

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "RecordTestSupport.h"
#include "font/FontTable.h"
#include "gfx/DrawState.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

struct V {
    float x, y;
    uint32_t colour;
    float u, v;
};

FontGlyph G(uint16_t c, int16_t x, int16_t height, int16_t shift, int16_t kerning = 0, uint32_t firstPair = 0)
{
    FontGlyph g;
    g.character = c;
    g.x = x;
    g.y = 2;
    g.width = 3;
    g.height = height;
    g.shift = shift;
    g.offset = -1;
    g.kerningCount = kerning;
    g.firstPair = firstPair;
    return g;
}

class FontDraw : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        GR_SetDrawDepth(0);
        // A (kerned by -1 after A), B, and a zero-width '0'.
        PackFont font = FontTest_Font("fnt", {G('0', 20, 4, 0), G('A', 1, 5, 4, 1, 0), G('B', 6, 6, 5)}, {{'A', -1}});
        std::string error;
        ASSERT_TRUE(FontTest_Load({font}, FONT_RECORD_ASCENDER_FORMAT, &m_image, &error)) << error;
        m_font = Font_Get(0);
        const TexturePage* page = TexturePage_GetEntry(m_font->SheetEntry()->page);
        m_tw = page->texelWidth;
        m_th = page->texelHeight;
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        FontTest_Reset();
        GR_Draw_ResetColourState();
        RecordedDeviceFixture::TearDown();
    }

    std::vector<V> Drawn()
    {
        GR_VB_Flush();
        std::vector<V> out;
        for (const VertexBatchFlushRecord& record : m_records)
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
                V v;
                const uint8_t* p = record.vertices.data() + at;
                std::memcpy(&v.u, p, 4);
                std::memcpy(&v.v, p + 4, 4);
                std::memcpy(&v.colour, p + 8, 4);
                std::memcpy(&v.x, p + 12, 4);
                std::memcpy(&v.y, p + 16, 4);
                out.push_back(v);
            }
        m_records.clear();
        return out;
    }

    // The u of a sheet column and the v of a sheet row.
    float U(float column) const { return (float(m_font->SheetEntry()->sourceX) + column) * m_tw; }
    float Vt(float row) const { return (float(m_font->SheetEntry()->sourceY) + row) * m_th; }

    std::vector<uint8_t> m_image;
    CFontTW* m_font = nullptr;
    float m_tw = 1, m_th = 1;
    std::vector<VertexBatchFlushRecord> m_records;
};

// The expected box of one glyph: its corners TL, BR and the texture rectangle.
struct Box {
    float left, top, right, bottom;
    float uL, vT, uR, vB;
};

void ExpectQuad(const std::vector<V>& v, size_t first, const Box& box)
{
    ASSERT_GE(v.size(), first + 6);
    const V& tl = v[first];
    const V& br = v[first + 2];
    EXPECT_FLOAT_EQ(tl.x, box.left);
    EXPECT_FLOAT_EQ(tl.y, box.top);
    EXPECT_FLOAT_EQ(br.x, box.right);
    EXPECT_FLOAT_EQ(br.y, box.bottom);
    EXPECT_NEAR(tl.u, box.uL, 1e-6);
    EXPECT_NEAR(tl.v, box.vT, 1e-6);
    EXPECT_NEAR(br.u, box.uR, 1e-6);
    EXPECT_NEAR(br.v, box.vB, 1e-6);
}

TEST_F(FontDraw, GlyphBoxesPenAndKerning)
{
    static const uint32_t kAB[] = {'A', 'B', 0}, kAA[] = {'A', 'A', 0};
    const auto run = [&](const uint32_t* text, int32_t ascenderOffset, float scale, float padding) {
        m_font->m_ascenderOffset = ascenderOffset;
        m_font->m_scaleX = m_font->m_scaleY = scale;
        m_font->m_padding = padding;
        m_font->DrawText(10, 20, text, 0xFFFFFF, 1.0f);
        return Drawn();
    };
    // A at pen 10: x0 = -1 + 10 - 1 = 8, y0 = 19, the box 5 x 7 with the border; then B at 14.
    std::vector<V> v = run(kAB, 0, 1, 0);
    ASSERT_EQ(v.size(), 12u);
    ExpectQuad(v, 0, {8, 19, 13, 26, U(0), Vt(1), U(5), Vt(8)});
    ExpectQuad(v, 6, {12, 19, 17, 27, U(5), Vt(1), U(10), Vt(9)});
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // The second A follows an A: the pen moves back 1 before it, its own advance unchanged.
    v = run(kAA, 0, 1, 0);
    ExpectQuad(v, 6, {11, 19, 16, 26, U(0), Vt(1), U(5), Vt(8)});
    // The ascender offset lifts the line by its scaled size; the box scales from its corner.
    v = run(kAB, 2, 2, 0);
    ExpectQuad(v, 0, {7, 15, 17, 29, U(0), Vt(1), U(5), Vt(8)});
    // Padding widens the box and its texture rectangle by half a texel each way.
    v = run(kAB, 0, 1, 0.5f);
    ExpectQuad(v, 0, {7.5f, 18.5f, 13.5f, 26.5f, U(-0.5f), Vt(0.5f), U(5.5f), Vt(8.5f)});
}

TEST_F(FontDraw, GradientRunsOverTheMeasuredWidth)
{
    static const uint32_t kAB[] = {'A', 'B', 0}, kZero[] = {'0', 0};
    m_font->DrawTextColour(10, 20, kAB, 0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 1.0f);
    std::vector<V> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // The first glyph's left edge has c1 above and c4 below, the last glyph's right edge c2 and c3.
    EXPECT_EQ(v[0].colour & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(v[4].colour & 0xFFFFFF, 0x00FFFFu);
    EXPECT_EQ(v[7].colour & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(v[8].colour & 0xFFFFFF, 0x00FF00u);
    // A line measuring 0 takes the left colours instead of dividing 0 by 0.
    m_font->DrawTextColour(10, 20, kZero, 0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 1.0f);
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(v[1].colour & 0xFFFFFF, 0x0000FFu);
}

TEST_F(FontDraw, TransformedGlyphs)
{
    static const uint32_t kA[] = {'A', 0};
    // Unrotated: y0 = 20 - 3, x0 = (offset - 1) x 2 + 10; the box scaled by 2 and 3.
    m_font->DrawTextTransformedExt(10, 20, kA, 2, 3, 0, 0xFFFFFF, 1.0f);
    std::vector<V> flat = Drawn();
    ExpectQuad(flat, 0, {6, 17, 16, 38, U(0), Vt(1), U(5), Vt(8)});
    // 0.0005 degrees is below the threshold: the unrotated path.
    m_font->DrawTextTransformedExt(10, 20, kA, 2, 3, 0.0005f, 0xFFFFFF, 1.0f);
    std::vector<V> almost = Drawn();
    ASSERT_EQ(almost.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
        EXPECT_FLOAT_EQ(almost[i].x, flat[i].x);
        EXPECT_FLOAT_EQ(almost[i].y, flat[i].y);
    }
    // 90 degrees: the box's width runs up the screen from the pen.
    m_font->DrawTextTransformedExt(10, 20, kA, 1, 1, 90, 0xFFFFFF, 1.0f);
    std::vector<V> turned = Drawn();
    ASSERT_EQ(turned.size(), 6u);
    // TL: the pen, less 1 across; the offset of -1 moves it down 1, then 1 more.
    EXPECT_NEAR(turned[0].x, 9, 1e-4);
    EXPECT_NEAR(turned[0].y, 22, 1e-4);
    // TR: the width edge of 5 runs along (cos, -sin) = (0, -1).
    EXPECT_NEAR(turned[1].x, 9, 1e-4);
    EXPECT_NEAR(turned[1].y, 17, 1e-4);
}

} // namespace
