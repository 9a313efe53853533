// Font information as scripts read it (font_get_info's members and glyph table with kerning,
// font_get_uvs, font_get_texture, font_cache_glyph), and the asset information family's
// registration in its fixed order.
#include "font/FontInfoBuiltins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../core/ScriptValuesScope.h"
#include "../core/ValueTestSupport.h"
#include "FontTestSupport.h"
#include "RecordTestSupport.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

using TV = TestValue;

// Every glyph shares a y of 2, a 3 x 5 box, a shift of 4 and an offset of -1; the y and the shift
// are checked by number below. The glyph owns kerning pairs of the font's pair list, starting at
// index firstPair.
FontGlyph G(uint16_t c, int16_t x, int16_t kerning = 0, uint32_t firstPair = 0)
{
    FontGlyph g;
    g.character = c;
    g.x = x;
    g.y = 2;
    g.width = 3;
    g.height = 5;
    g.shift = 4;
    g.offset = -1;
    g.kerningCount = kerning;
    g.firstPair = firstPair;
    return g;
}

// Each test starts with slot 0 empty, the font in slot 1 and a function table holding just the
// asset information family.
class FontInfo : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        // Being optional, the scope opens after the device is up and closes first in TearDown, not
        // with the fixture object.
        m_values.emplace();
        // Ids count up from 0 only in an emptied table, which RowsInTheirFixedOrder relies on.
        Code_Function_Free();
        RegisterAssetInformationFunctions();
        // Font 1 "fnt": A (one pair, after B by -2), B and U+00E9.
        PackFont font = FontTest_Font("fnt", {G('A', 1, 1, 0), G('B', 6), G(0xE9, 11)}, {{'B', -2}});
        font.size = 14.0f;
        font.bold = true;
        // An absent record still takes slot 0, so a builtin that ignored its index argument would
        // not find the font by luck.
        PackFont empty;
        empty.present = false;
        std::string error;
        ASSERT_TRUE(FontTest_Load({empty, font}, 2, &m_image, &error)) << error;
        m_font = Font_Get(1);
        ASSERT_NE(m_font, nullptr);
        ASSERT_NE(m_font->SheetEntry(), nullptr);
    }
    void TearDown() override
    {
        m_values.reset();
        FontTest_Reset();
        Code_Function_Free();
        RecordedDeviceFixture::TearDown();
    }

    static TV Call(const char* name, std::vector<TV> args) { return CallBuiltinByName(name, args); }
    // Null when the object lacks the name. The value must hold an object and stay alive while the
    // result is read.
    static const RValue* Member(const TV& value, const char* name)
    {
        return PTObjectBase_FindMember(value.get()->AsObject(), name);
    }
    // Null or a non-array gives an empty list, so a missing member fails the comparison instead of
    // crashing the test.
    static std::vector<double> Reals(const RValue* value)
    {
        std::vector<double> out;
        if (value == nullptr || value->Kind() != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < value->AsArray()->m_length; ++i) out.push_back(value->AsArray()->m_items[i].AsReal());
        return out;
    }

    std::optional<ScriptValuesScope> m_values;
    std::vector<uint8_t> m_image;
    // Borrowed from the font table: not to be deleted here, nor used once FontTest_Reset has run.
    CFontTW* m_font = nullptr;
};

TEST_F(FontInfo, RowsInTheirFixedOrder)
{
    const char* names[] = {"sprite_get_uvs",     "font_get_uvs",    "font_get_info",        "font_cache_glyph",
                           "sprite_get_texture", "sprite_get_info", "font_get_texture",     "texture_get_width",
                           "texture_get_height", "texture_preload", "texture_set_priority", "texture_global_scale",
                           "texture_get_uvs"};
    // Argument counts, matched to names by position: an entry added to one list needs its partner
    // in the other.
    const int counts[] = {2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 1};
    int32_t previous = -1;
    for (size_t i = 0; i < std::size(names); ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(names[i], &id)) << names[i];
        // Starting from -1, the ids must run without a gap: font_get_info, at i = 2, has to be id
        // 2.
        EXPECT_EQ(id, previous + 1) << names[i];
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = -1;
        ASSERT_TRUE(Code_Function_GetEntry(id, &entry, &function, &count));
        EXPECT_EQ(count, counts[i]) << names[i];
        previous = id;
    }
}

TEST_F(FontInfo, InfoHoldsTheFontAndEveryGlyphOnThePage)
{
    const TV info = Call("font_get_info", {TV::Real(1)});
    ASSERT_EQ(info.get()->Kind(), VALUE_OBJECT);
    for (const char* name :
         {"ascenderOffset", "ascender", "size", "spriteIndex", "texture", "name", "bold", "italic", "glyphs"})
        EXPECT_NE(Member(info, name), nullptr) << name;
    EXPECT_EQ(Member(info, "size")->AsReal(), 14);
    EXPECT_EQ(Member(info, "spriteIndex")->AsReal(), -1);
    // The kind is checked because a script must see a boolean here, not the number 1.
    EXPECT_EQ(Member(info, "bold")->Kind(), VALUE_BOOL);
    const TexturePageEntry* entry = m_font->SheetEntry();
    EXPECT_EQ(Member(info, "texture")->AsReal(), entry->page);
    PTObjectBase* glyphs = Member(info, "glyphs")->AsObject();
    // Named by the character as UTF-8 text; positions on the page, kerning pairs flat.
    PTObjectBase* a = PTObjectBase_FindMember(glyphs, "A")->AsObject();
    EXPECT_EQ(PTObjectBase_FindMember(a, "char")->AsReal(), 'A');
    // sourceX is where packing put the sheet on its page, so a glyph at sheet column 1 reads back
    // as 1 + sourceX.
    EXPECT_EQ(PTObjectBase_FindMember(a, "x")->AsReal(), 1 + entry->sourceX);
    EXPECT_EQ(PTObjectBase_FindMember(a, "y")->AsReal(), 2 + entry->sourceY);
    // Character, then amount: the single pair reads as 66, -2.
    EXPECT_EQ(Reals(PTObjectBase_FindMember(a, "kerning")), (std::vector<double>{'B', -2}));
    PTObjectBase* b = PTObjectBase_FindMember(glyphs, "B")->AsObject();
    // No pairs means no member at all, not an empty array.
    EXPECT_EQ(PTObjectBase_FindMember(b, "kerning"), nullptr);
    EXPECT_EQ(PTObjectBase_FindMember(b, "shift")->AsReal(), 4);
    // U+00E9 takes two bytes in UTF-8: its bits 00011 and 101001 go into 0xC3 and 0xA9.
    EXPECT_NE(PTObjectBase_FindMember(glyphs, "\xC3\xA9"), nullptr);
    // No font has index 7; the answer is undefined, where the three functions in the next test
    // raise an error.
    EXPECT_EQ(Call("font_get_info", {TV::Real(7)}).get()->Kind(), VALUE_UNDEFINED);
}

TEST_F(FontInfo, TextureUvsAndCachedGlyphs)
{
    const TexturePageEntry* entry = m_font->SheetEntry();
    const TV texture = Call("font_get_texture", {TV::Real(1)});
    EXPECT_EQ(texture.get()->Kind(), VALUE_PTR);
    // The handle is the address of the sheet's page entry itself, whereas the texture member of
    // font_get_info is the page number.
    EXPECT_EQ(texture.get()->ptr, entry);
    const TexturePage* page = TexturePage_GetIfUsed(entry->page);
    ASSERT_NE(page, nullptr);
    const TV uvs = Call("font_get_uvs", {TV::Real(1)});
    // Left, top, right and bottom as fractions of the page. The comparison is exact, so the
    // expected values are worked out in float by multiplying with the reciprocal; a plain division
    // could differ in the last bit.
    EXPECT_EQ(Reals(uvs.get()),
              (std::vector<double>{float(entry->sourceX) * (1.0f / float(page->width)),
                                   float(entry->sourceY) * (1.0f / float(page->height)),
                                   float(entry->sourceX + entry->cropWidth) * (1.0f / float(page->width)),
                                   float(entry->sourceY + entry->cropHeight) * (1.0f / float(page->height))}));
    const TV glyph = Call("font_cache_glyph", {TV::Real(1), TV::Real('B')});
    ASSERT_EQ(glyph.get()->Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(glyph, "x")->AsReal(), 6 + entry->sourceX);
    for (const char* name : {"font_get_uvs", "font_get_texture", "font_cache_glyph"})
        EXPECT_EQ(RaisedText([&] {
                      Call(name, {TV::Real(7), TV::Real(65)});
                  }),
                  "trying to get texture from non-existing font")
            << name;
}

} // namespace
