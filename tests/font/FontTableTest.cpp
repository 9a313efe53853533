// The font table and its chunk: records of both layouts read back from the packer's writer, the
// checks that refuse a bad record, glyph and kerning lookup, measuring and sprite fonts.
#include "font/FontTable.h"

#include <limits>
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "RecordTestSupport.h"
#include "font/Font.h"
#include "runner/data/format/GeneralInfoFormat.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePageEntry.h"

namespace {

FontGlyph G(uint16_t c, int16_t x, int16_t shift, int16_t kerning = 0, uint32_t firstPair = 0)
{
    FontGlyph g;
    g.character = c;
    g.x = x;
    g.y = 2;
    g.width = 3;
    g.height = int16_t(4 + (c & 3));
    g.shift = shift;
    g.offset = -1;
    g.kerningCount = kerning;
    g.firstPair = firstPair;
    return g;
}

class FontTable : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
    }
    void TearDown() override
    {
        FontTest_Reset();
        Sprite_Reset();
        RecordedDeviceFixture::TearDown();
    }

    // One font "fnt" of A (kerned after A by -1 and after 0x8001 by 5), B, C and U+25AF.
    CFontTW* LoadOne(uint8_t version, float size = 14.5f)
    {
        PackFont font = FontTest_Font("fnt", {G('A', 1, 4, 2, 0), G('B', 6, 5), G('C', 11, 6), G(0x25AF, 16, 7)},
                                      {{'A', -1}, {int16_t(0x8001), 5}});
        font.size = size;
        font.bold = true;
        font.antialias = false;
        PackFont empty;
        empty.present = false;
        std::string error;
        EXPECT_TRUE(FontTest_Load({empty, font}, version, &m_image, &error)) << error;
        return Font_Get(1);
    }

    std::vector<uint8_t> m_image;
};

TEST_F(FontTable, RecordsOfBothLayoutsReadBack)
{
    struct Case {
        uint8_t version;
        float size;
        float expectSize;
        int32_t expectAscender;
    };
    const Case cases[] = {
        {FONT_RECORD_ASCENDER_FORMAT, 14.5f, 14.5f, 7},
        {FONT_RECORD_ASCENDER_FORMAT, -12.0f, 12.0f, 7}, // a negative size stands for its absolute value
        {GENERAL_FORMAT_NEW_CODE, 14.5f, 14.0f, 0},      // the older layout: a whole size, no ascender
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        CFontTW* font = LoadOne(c.version, c.size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Font_Count(), 2);
        EXPECT_FALSE(Font_Exists(0));
        EXPECT_EQ(Font_Find("fnt"), 1);
        EXPECT_STREQ(Font_GetName(1), "fnt");
        EXPECT_STREQ(Font_GetName(0), "<undefined>");
        EXPECT_EQ(font->m_size, c.expectSize);
        EXPECT_EQ(font->m_ascender, c.expectAscender);
        EXPECT_TRUE(font->m_bold);
        EXPECT_FALSE(font->m_italic);
        // The range word: first 'A', antialiasing off stored as level 0 plus one.
        EXPECT_EQ(font->m_first, uint32_t('A'));
        EXPECT_EQ(font->m_antialias, 0);
        EXPECT_EQ(font->m_last, 0x25AFu);
        EXPECT_EQ(font->m_faceName, "Test Face");
        EXPECT_EQ(font->m_sheetWidth, 32);
        EXPECT_EQ(font->m_sheetHeight, 16);
        ASSERT_EQ(font->Glyphs().size(), 4u);
        const FontGlyph& a = font->Glyphs()[0];
        EXPECT_EQ(a.character, 'A');
        EXPECT_EQ(a.x, 1);
        EXPECT_EQ(a.shift, 4);
        EXPECT_EQ(a.offset, -1);
        EXPECT_EQ(a.kerningCount, 2);
        EXPECT_EQ(font->m_tallest, 7);
        FontTest_Reset();
    }
}

TEST_F(FontTable, RangeWordCarriesCharsetAndAntialiasing)
{
    LoadOne(FONT_RECORD_ASCENDER_FORMAT);
    // The packer writes a level plus one; 0 keeps the default.
    PackFont font = FontTest_Font("aa", {G('A', 1, 4)}, {});
    std::string error;
    ASSERT_TRUE(FontTest_Load({font}, FONT_RECORD_ASCENDER_FORMAT, &m_image, &error)) << error;
    EXPECT_EQ(Font_Get(0)->m_antialias, 3);
    EXPECT_EQ(Font_Get(0)->m_charset, 0);
}

TEST_F(FontTable, BadRecordsFailTheLoad)
{
    struct Case {
        const char* what;
        std::vector<FontGlyph> glyphs;
    };
    const Case cases[] = {
        {"out of order", {G('B', 1, 4), G('A', 6, 4)}},
        {"a repeated character", {G('A', 1, 4), G('A', 6, 4)}},
        {"a negative pair count", {G('A', 1, 4, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(
            FontTest_Load({FontTest_Font("bad", c.glyphs, {})}, FONT_RECORD_ASCENDER_FORMAT, &m_image, &error));
        EXPECT_EQ(Font_Get(0), nullptr);
        FontTest_Reset();
    }
}

TEST_F(FontTable, GlyphLookupFallsBackAndStopsAtTheBasicPlane)
{
    CFontTW* font = LoadOne(FONT_RECORD_ASCENDER_FORMAT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FindGlyph('B')->character, 'B');
    EXPECT_EQ(font->FindGlyph('Z')->character, 0x25AF);
    // Above 0xFFFF never found, though its low 16 bits name 'A'.
    EXPECT_EQ(font->FindGlyph(0x10041)->character, 0x25AF);
    EXPECT_EQ(font->GetShift('Z'), 7);
    // Kerning: a pair applies when its glyph follows the pair's character.
    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(font->FindKerning('A', a), nullptr);
    EXPECT_EQ(font->FindKerning('A', a)->amount, -1);
    EXPECT_EQ(font->FindKerning('B', a), nullptr);
    // A pair's character above 0x7FFF is compared signed and never matches.
    EXPECT_EQ(font->FindKerning(0x8001, a), nullptr);
    EXPECT_EQ(font->FindKerning('A', font->FindGlyph('B')), nullptr);
}

TEST_F(FontTable, WithoutTheReplacementGlyphAMissingCharacterIsNothing)
{
    std::string error;
    ASSERT_TRUE(FontTest_Load({FontTest_Font("f", {G('A', 1, 4)}, {})}, FONT_RECORD_ASCENDER_FORMAT, &m_image, &error));
    CFontTW* font = Font_Get(0);
    EXPECT_EQ(font->FindGlyph('Q'), nullptr);
    const uint32_t text[] = {'A', 'Q', 'A', 0};
    EXPECT_EQ(font->TextWidth(text, 0.0f), 8);
}

TEST_F(FontTable, TextWidthTruncatesWhereTextWidthNDoesNot)
{
    CFontTW* font = LoadOne(FONT_RECORD_ASCENDER_FORMAT);
    font->m_scaleX = 1.5f;
    const uint32_t text[] = {'A', 'A', 'B', 0};
    // 4 x 1.5 = 6, then + 0.5 -> 6; 6 + 6 = 12 -> 12.5 -> 12; 12 + 7.5 -> 19.
    EXPECT_EQ(font->TextWidth(text, 0.5f), 19);
    EXPECT_FLOAT_EQ(font->TextWidthN(text, 3, 0.5f), 6.0f + 6.0f + 7.5f + 1.0f);
    EXPECT_FLOAT_EQ(font->TextWidthN(text, 2, 0.5f), 12.5f);
    EXPECT_EQ(font->TextWidth(nullptr, 0.0f), 0);
    EXPECT_EQ(UTF32_Length(text), 3);
}

// A data file's scale can be anything: widths and heights stay integers, never undefined.
TEST_F(FontTable, WidthsAndLineHeightOfAScaleThatIsNotANumberOrHugeStayInRange)
{
    CFontTW* font = LoadOne(FONT_RECORD_ASCENDER_FORMAT);
    const uint32_t text[] = {'A', 'B', 0};
    font->m_scaleX = font->m_scaleY = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(font->TextWidth(text, 0.0f), 0);
    EXPECT_EQ(font->LineHeight(), 0);
    font->m_scaleX = font->m_scaleY = 3e38f;
    EXPECT_EQ(font->TextWidth(text, 0.0f), INT32_MAX);
    EXPECT_EQ(font->LineHeight(), INT32_MAX);
    font->m_scaleY = -3e38f;
    EXPECT_EQ(font->LineHeight(), INT32_MIN);
}

TEST_F(FontTable, DeletedSlotsStayEmptyAndAddsAppend)
{
    LoadOne(FONT_RECORD_ASCENDER_FORMAT);
    EXPECT_TRUE(Font_Delete(1));
    EXPECT_FALSE(Font_Delete(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_Find("fnt"), -1);
    // A sprite font of a sprite that does not exist is refused, and takes no slot.
    EXPECT_EQ(Font_AddSprite(99, 32, true, 0), -1);
    EXPECT_EQ(Font_Count(), 2);
}

// A three-frame sprite whose frames are cropped to 4, 6 and 2 columns from 1, 0 and 3.
int32_t AddStripSprite()
{
    auto sprite = std::make_unique<CSprite>();
    sprite->m_frameCount = 3;
    sprite->m_width = 10;
    sprite->m_height = 12;
    const int16_t lefts[3] = {1, 0, 3}, widths[3] = {4, 6, 2};
    for (int i = 0; i < 3; ++i) {
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{0, 0, widths[i], 12, lefts[i], 0, widths[i], 12, 10, 12, 0};
        sprite->m_entries.push_back(entry);
    }
    sprite->m_ownsEntries = true;
    return Sprite_Add(sprite.release(), "spr_digits");
}

TEST_F(FontTable, SpriteFontsTakeFramesInMapOrder)
{
    const int32_t sprite = AddStripSprite();
    struct Case {
        bool proportional;
        int16_t shifts[4]; // of 'a', 'b', 'c' and the appended space
        int16_t offsets[3];
    };
    const Case cases[] = {
        {false, {12, 12, 12, 12}, {0, 0, 0}},
        {true, {6, 8, 4, 8}, {-1, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proportional);
        // More characters than frames: only the first three, and a space appended.
        const int32_t index = Font_AddSpriteExt(sprite, "cbade", c.proportional, 2);
        ASSERT_GE(index, 0);
        CFontTW* font = Font_Get(index);
        EXPECT_EQ(Font_GetName(index), "__newfont" + std::to_string(index));
        ASSERT_EQ(font->Glyphs().size(), 4u);
        const char order[] = {' ', 'a', 'b', 'c'};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(font->Glyphs()[i].character, order[i]);
        EXPECT_EQ(font->FindGlyph('c')->width, 0); // the frame it draws
        EXPECT_EQ(font->FindGlyph('a')->width, 2);
        EXPECT_EQ(font->FindGlyph('d'), nullptr);
        const char* letters = "abc";
        const int32_t frames[3] = {2, 1, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(font->FindGlyph(uint32_t(letters[i]))->shift, c.shifts[frames[i]]) << letters[i];
            EXPECT_EQ(font->FindGlyph(uint32_t(letters[i]))->offset, c.offsets[frames[i]]) << letters[i];
        }
        EXPECT_EQ(font->FindGlyph(' ')->shift, c.shifts[3]);
        EXPECT_EQ(font->m_tallest, 12);
        EXPECT_EQ(font->m_first, uint32_t(' '));
        EXPECT_EQ(font->m_last, 4u + ' ');
    }
    // From a first character: one code point per frame.
    const int32_t digits = Font_AddSprite(sprite, '0', false, 0);
    ASSERT_GE(digits, 0);
    EXPECT_NE(Font_Get(digits)->FindGlyph('2'), nullptr);
    EXPECT_EQ(Font_Get(digits)->FindGlyph('3'), nullptr);
    // Replacing keeps the slot's name.
    EXPECT_TRUE(Font_ReplaceSpriteExt(digits, sprite, "xy", true, 0));
    EXPECT_EQ(Font_GetName(digits), "__newfont" + std::to_string(digits));
    EXPECT_NE(Font_Get(digits)->FindGlyph('x'), nullptr);
    EXPECT_FALSE(Font_ReplaceSpriteExt(digits, 99, "xy", true, 0));
    EXPECT_FALSE(Font_ReplaceSprite(500, sprite, '0', true, 0));
}

} // namespace
