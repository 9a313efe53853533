// Text splitting, wrapping, alignment, measuring and the sequence line builder, with a font of
// 5-pixel letters read from its chunk; drawn lines through the batch's flush recorder.
#include "font/Text.h"

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "gfx/DrawState.h"
#include "gfx/VertexBatch.h"
#include "runner/data/GeneralInfo.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

std::string Narrow(const uint32_t* text)
{
    std::string out;
    for (; *text != 0; ++text) out += char(*text);
    return out;
}

class TextLayout : public RecordedDeviceFixture {
protected:
    static constexpr int32_t kLineHeight = 8;

    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        std::vector<FontGlyph> glyphs;
        for (uint16_t c : std::u16string(u" abcdefghijklmnopqrstuvwxyz")) {
            FontGlyph g;
            g.character = c;
            g.x = int16_t(1 + (c % 8) * 4);
            g.y = 1;
            g.width = 2;
            g.height = kLineHeight;
            g.shift = 5;
            glyphs.push_back(g);
        }
        std::string error;
        ASSERT_TRUE(FontTest_Load({FontTest_Font("letters", glyphs, {}, 34, 10)}, FONT_RECORD_ASCENDER_FORMAT, &m_image,
                                  &error))
            << error;
        Text_SetFont(0);
        Text_SetHAlign(0);
        Text_SetVAlign(0);
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        FontTest_Reset();
        g_GeneralInfo = GeneralInfo{};
        RecordedDeviceFixture::TearDown();
    }

    std::vector<std::string> Lines(const char* text, int32_t width)
    {
        Text_SelectFont();
        TextLineList list;
        Text_SplitLines(text, width, &list);
        std::vector<std::string> out;
        for (const TextLine& line : list.lines) out.push_back(Narrow(line.text));
        return out;
    }

    // The top edge of each quad drawn since the last call (a glyph box starts 1 above its line).
    std::vector<float> QuadTops()
    {
        GR_VB_Flush();
        std::vector<float> tops;
        for (const VertexBatchFlushRecord& record : m_records)
            for (size_t at = 0; at + 6 * 24 <= record.vertices.size(); at += 6 * 24) {
                float y;
                std::memcpy(&y, record.vertices.data() + at + 16, 4);
                tops.push_back(y + 1);
            }
        m_records.clear();
        return tops;
    }

    std::vector<uint8_t> m_image;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(TextLayout, LinesSplitAtBreaksAndWrapAtSpaces)
{
    struct Case {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\n\nb", -1, {"a", "", "b"}},
        {"a\r\nb", -1, {"a", "b"}},
        {"a\n\rb", -1, {"a", "b"}},
        {"a\r\n\nb", -1, {"a", "", "b"}},
        {"a\n", -1, {"a"}},
        {"", -1, {}},
        // "abc d" measures 25: the break moves back to the space.
        {"abc def", 25, {"abc", "def"}},
        // A word wider than the width stays whole on a line of its own.
        {"abcdefgh ij", 20, {"abcdefgh", "ij"}},
        // Two spaces: the second starts the next line, drawn but not measured.
        {"ab  cd", 12, {"ab", " cd"}},
        {"ab\ncd", 100, {"ab", "cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text << " / " << c.width;
}

TEST_F(TextLayout, MeasuringFollowsTheLines)
{
    EXPECT_EQ(Text_StringWidth("abc def", -1, 25), 15);
    EXPECT_EQ(Text_StringWidth("abcdefgh ij", -1, 20), 40);
    EXPECT_EQ(Text_StringHeight("", -1, -1), 0);
    EXPECT_EQ(Text_StringHeight("a\nb\nc", -1, -1), 3 * kLineHeight);
    EXPECT_EQ(Text_StringHeight("a\nb", 20, -1), 20 + kLineHeight);
    // sep 0 in the measure: both lines at one y.
    EXPECT_EQ(Text_StringHeight("a\nb", 0, -1), kLineHeight);
}

TEST_F(TextLayout, AFirstCharacterWiderThanTheWidthIsUnableToFit)
{
    TextureDebugCapture capture;
    EXPECT_EQ(Lines("abc", 0), std::vector<std::string>{});
    EXPECT_NE(capture.Text().find("string \"abc\" with width 0 - unable to fit\ncallstack - \n"), std::string::npos);
    Text_Draw(0, 0, "abc", -1, 0);
    EXPECT_TRUE(QuadTops().empty());
}

TEST_F(TextLayout, SeparationAndVerticalAlignment)
{
    // draw_text_ext with sep 0 steps by the line height; the colour form stacks the lines.
    Text_Draw(0, 100, "a\nb", 0, -1);
    EXPECT_EQ(QuadTops(), (std::vector<float>{100, 100 + kLineHeight}));
    Text_DrawColour(0, 100, "a\nb", 0, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
    EXPECT_EQ(QuadTops(), (std::vector<float>{100, 100}));
    // Middle: sep 2 x LH and two lines move up LH / 2 + LH; the colour form 2 x LH.
    Text_SetVAlign(1);
    Text_Draw(0, 100, "a\nb", 2 * kLineHeight, -1);
    EXPECT_EQ(QuadTops()[0], 100 - (kLineHeight / 2 + kLineHeight));
    Text_DrawColour(0, 100, "a\nb", 2 * kLineHeight, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
    EXPECT_EQ(QuadTops()[0], 100 - 2 * kLineHeight);
    // Bottom, with many lines at a large separation: the arithmetic is 64-bit.
    Text_SetVAlign(2);
    Text_Draw(0, 0, "a\nb\nc", 1 << 30, -1);
    EXPECT_EQ(QuadTops()[0], -float(kLineHeight + 2 * (int64_t(1) << 30)));
}

TEST_F(TextLayout, StateSettersAndTheDefaultFont)
{
    Text_SetHAlign(7);
    EXPECT_EQ(Text_GetHAlign(), 0);
    Text_SetHAlign(2);
    EXPECT_EQ(Text_GetHAlign(), 2);
    Text_SetVAlign(-1);
    EXPECT_EQ(Text_GetVAlign(), 0);
    // A font that does not exist stores -1, and text then uses the built-in default font.
    g_GeneralInfo.majorVersion = 2;
    Text_SetFont(5);
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_GT(Text_StringWidth("abc", -1, -1), 0);
    ASSERT_NE(Text_FontInUse(), nullptr);
    EXPECT_EQ(Text_FontInUse()->m_faceName, "DejaVu Sans Mono");
    EXPECT_NE(Text_FontInUse()->FindGlyph('Q'), nullptr);
    EXPECT_EQ(Text_FontInUse()->FindGlyph(0x4E00)->character, kFontMissingGlyph);
}

// An older game's default font draws from a page of its own, which goes with the run: kept, the
// next run would find a page in use that its game never made (and every run would leak one).
TEST_F(TextLayout, TheDefaultFontsOwnPageGoesWithTheRun)
{
    const auto pagesInUse = [] {
        int32_t used = 0;
        for (int32_t id = 0; id < TexturePage_Count(); ++id) used += TexturePage_GetIfUsed(id) != nullptr ? 1 : 0;
        return used;
    };
    ASSERT_FALSE(g_GeneralInfo.CurrentRuntime());
    Text_Shutdown();
    const int32_t before = pagesInUse();
    Text_SetFont(5);
    ASSERT_NE(Text_SelectFont(), nullptr);
    ASSERT_EQ(pagesInUse(), before + 1);
    Text_Shutdown();
    EXPECT_EQ(pagesInUse(), before);
    EXPECT_EQ(Text_FontInUse(), nullptr);
}

TEST_F(TextLayout, SequenceLinesFormParagraphsAndJustify)
{
    Text_SelectFont();
    TextLineList list;
    int32_t width = 0, height = 0;
    // Wrap at 27: "ab cd" (25) fits, "ef" does not; blank lines between paragraphs vanish.
    Text_BuildLines("ab cd ef\n\ngh", &list, 27, 100, 3, true, 0.0f, 2.0f, 3.0f, &width, &height);
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(Narrow(list.lines[0].text), "ab cd");
    EXPECT_EQ(list.lines[0].wordCount, 2);
    EXPECT_FALSE(list.lines[0].paragraphEnd);
    EXPECT_FLOAT_EQ(list.lines[0].justifyGap, 2.0f);
    EXPECT_EQ(Narrow(list.lines[1].text), "ef");
    EXPECT_TRUE(list.lines[1].paragraphEnd);
    EXPECT_FLOAT_EQ(list.lines[1].justifyGap, 0.0f);
    EXPECT_EQ(Narrow(list.lines[2].text), "gh");
    const float advance = kLineHeight + 2.0f;
    EXPECT_FLOAT_EQ(list.lines[1].y, advance);
    EXPECT_FLOAT_EQ(list.lines[2].y, 2 * advance + 3.0f);
    EXPECT_EQ(width, 25);
    EXPECT_EQ(height, int32_t(3 * advance + 2 * 3.0f - 2.0f - 3.0f));
    // Centred without wrapping: against the widest line.
    Text_BuildLines("abc\na", &list, 0, 0, 1, false, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_FLOAT_EQ(list.lines[0].x, 0.0f);
    EXPECT_FLOAT_EQ(list.lines[1].x, 5.0f);
    // A paragraph of spaces makes no line.
    Text_BuildLines("ab\n   \ncd", &list, 50, 0, 0, true, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_FLOAT_EQ(list.lines[1].y, 2.0f * kLineHeight);
}

} // namespace
