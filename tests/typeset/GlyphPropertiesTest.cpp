// Glyph property access: one glyph's property set (the space's linked properties and the line
// height following), every glyph's at once (with the space found first), one read, whether a font
// has a character, and the runs of code points a font covers, as numbers or hexadecimal texts.

#include "TypesetTestSupport.h"

#include <cstdio>
#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// The test font's code points: the space is slot 0, A slot 1, B slot 2.
const std::vector<double> kCodes = {32, 65, 66};

// Drives the glyph scripts against a small font named Body, built afresh for each test, and reads
// back the cells they leave in its grid. SetGlyph and GetGlyph call the scripts, which look the
// font up by name, while Cells and ExpectMetrics read the grid directly through m_font. A test
// that makes Body again must therefore store the result in m_font, or it would check the earlier
// font. The tests go from one glyph to all of them, then to character lookup, errors and code
// point ranges.
class GlyphProperties : public TypesetFontTest {
protected:
    void SetUp() override
    {
        TypesetFontTest::SetUp();
        m_font = MakeFont("Body", kCodes);
    }
    static Value SetGlyph(const Value& character, double property, const Value& value,
                          const Value& relative = Undefined())
    {
        // With relative left undefined the value replaces the cell; Bool(true) adds it to what is
        // stored.
        return Run(twl_Script_typeset_glyph_set, "Body"_s, character, Real(property), value, relative);
    }
    static Value GetGlyph(const Value& character, const Value& property)
    {
        return Run(twl_Script_typeset_glyph_get, "Body"_s, character, property);
    }
    // Column y of every slot, as texts.
    Lines Cells(int32_t y) const
    {
        Lines texts;
        // ToText drops a value's kind, so the number 12 and the string "12" compare equal here;
        // tests that care about the kind compare the Value itself or use KindAndText.
        for (int32_t x = 0; x < GridWidth(m_font); ++x) texts.push_back(Cell(m_font, x, y).ToText());
        return texts;
    }
    // The linked columns of every slot and the font's height, as a case expects them.
    struct Metrics {
        // One text per slot in slot order: space, A, B.
        Lines widths, advances, heights, lineHeights;
        // Read from the font rather than the grid: it follows the space's height, not the tallest
        // glyph's.
        double height;
    };
    void ExpectMetrics(const Metrics& expected) const
    {
        EXPECT_EQ(Cells(Column::WIDTH), expected.widths);
        EXPECT_EQ(Cells(Column::ADVANCE), expected.advances);
        EXPECT_EQ(Cells(Column::HEIGHT), expected.heights);
        EXPECT_EQ(Cells(Column::FONT_HEIGHT), expected.lineHeights);
        EXPECT_TRUE(Get(m_font, n___height) == Real(expected.height));
    }

    Value m_font;
};

TEST_F(GlyphProperties, SettingAPropertyOfOneGlyphAndTheSpacesLinks)
{
    struct Row {
        const char* name;
        Value character;
        double property;
        double value;
        Metrics metrics;
    };
    // An untouched font has widths 10, 11, 12, advances 11, 12, 13, heights 20, 16, 16, line
    // heights of 16 and a font height of 20. The space's width and advance move as a pair: width 9
    // makes its advance 9 too. Its height and line height also move together, and reach every
    // slot's line height and the font's height: 24 gives 24, 24, 24 and 24. B's height of 30
    // changes its own cell and nothing else.
    const Row rows[] = {
        {"A's advance",
         "A"_s,
         Column::ADVANCE,
         12,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"the space's advance",
         " "_s,
         Column::ADVANCE,
         12,
         {{"12", "11", "12"}, {"12", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"the space's width",
         Real(32),
         Column::WIDTH,
         9,
         {{"9", "11", "12"}, {"9", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"the space's height",
         Real(32),
         Column::HEIGHT,
         24,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"24", "16", "16"}, {"24", "24", "24"}, 24}},
        {"the space's line height",
         Real(32),
         Column::FONT_HEIGHT,
         26,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"26", "16", "16"}, {"26", "26", "26"}, 26}},
        {"B's height",
         "B"_s,
         Column::HEIGHT,
         30,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"20", "16", "30"}, {"16", "16", "16"}, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new font per row keeps one row's change out of the next row's expected metrics.
        m_font = MakeFont("Body", kCodes);
        EXPECT_TRUE(SetGlyph(row.character, row.property, Real(row.value)) == Real(row.value));
        ExpectMetrics(row.metrics);
    }
}

TEST_F(GlyphProperties, AddingToAPropertyReturnsTheSum)
{
    // The space's height starts at 20, so adding 2 returns 22, and the links must spread that sum,
    // not the 2 that was passed.
    EXPECT_TRUE(SetGlyph(Real(32), Column::HEIGHT, Real(2), Bool(true)) == Real(22));
    EXPECT_EQ(Cells(Column::FONT_HEIGHT), (Lines{"22", "22", "22"}));
    EXPECT_TRUE(Get(m_font, n___height) == Real(22));
    EXPECT_TRUE(SetGlyph("A"_s, Column::CHARACTER, "!"_s, Bool(true)) == "A!"_s) << "two strings join";
    // A standard glyph's MSDF cell holds undefined, which cannot be added to.
    EXPECT_NE(ErrorOf([] { SetGlyph("A"_s, Column::MSDF_PXRANGE, Real(1), Bool(true)); }), "(no error)");
}

TEST_F(GlyphProperties, ThePropertyIsComparedByValue)
{
    // 8 selects the advance. Each spelling has to reach the same link as the real 8; if one wrote
    // its cell but missed the link, the space's width would stay at 10 instead of becoming 14.
    for (const Value& property : {Real(8), Real(8.0000001), Int64(8), "8"_s}) {
        SCOPED_TRACE(KindAndText(property));
        m_font = MakeFont("Body", kCodes);
        Run(twl_Script_typeset_glyph_set, "Body"_s, Real(32), property, Real(14));
        EXPECT_TRUE(Cell(m_font, 0, Column::WIDTH) == Real(14)) << "the space's width follows its advance";
    }
}

TEST_F(GlyphProperties, EveryGlyphAtOnce)
{
    struct Row {
        const char* name;
        Value character;
        double property;
        double value;
        bool relative;
        Metrics metrics;
    };
    // The links still apply to the space alone. Adding 2 to the widths takes the space from 10 to
    // 12 and its advance becomes that same 12, not 11 + 2, while A and B keep advances 12 and 13.
    // Setting line heights to 30 raises the space's height but leaves the other two at 16; setting
    // heights to 18 also brings every line height to 18.
    const Row rows[] = {
        {"widths widened",
         "all"_s,
         Column::WIDTH,
         2,
         true,
         {{"12", "13", "14"}, {"12", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"the constant",
         Real(all),
         Column::WIDTH,
         2,
         true,
         {{"12", "13", "14"}, {"12", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"\"-3\" reads as the constant",
         "-3"_s,
         Column::WIDTH,
         2,
         true,
         {{"12", "13", "14"}, {"12", "12", "13"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"advances set",
         "all"_s,
         Column::ADVANCE,
         7,
         false,
         {{"7", "11", "12"}, {"7", "7", "7"}, {"20", "16", "16"}, {"16", "16", "16"}, 20}},
        {"line heights set",
         "all"_s,
         Column::FONT_HEIGHT,
         30,
         false,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"30", "16", "16"}, {"30", "30", "30"}, 30}},
        {"heights set",
         "all"_s,
         Column::HEIGHT,
         18,
         false,
         {{"10", "11", "12"}, {"11", "12", "13"}, {"18", "18", "18"}, {"18", "18", "18"}, 18}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_font = MakeFont("Body", kCodes);
        // Setting all glyphs returns undefined, unlike a single glyph, which returns its new
        // value.
        EXPECT_TRUE(SetGlyph(row.character, row.property, Real(row.value), Bool(row.relative)).IsUndefined());
        ExpectMetrics(row.metrics);
    }
    // A superfont's slot that no key points to is set too.
    m_font = MakeFont("Body", kCodes);
    // Without key 66 slot 2 can no longer be found by character, yet its cell must still become 3,
    // so the write has to cover the grid's slots and not the map's keys.
    Run(f_ds_map_delete, Get(m_font, n___glyphs_map), Real(66));
    SetGlyph("all"_s, Column::Y_OFFSET, Real(3));
    EXPECT_EQ(Cells(Column::Y_OFFSET), (Lines{"3", "3", "3"}));
}

TEST_F(GlyphProperties, EveryGlyphOfAFontWithoutASpaceRaisesBeforeAnyChange)
{
    const Value font = MakeFont("Spaceless", {65, 66});
    const std::string text = "Space character not found for font \"Spaceless\"";
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_glyph_set, "Spaceless"_s, "all"_s, Real(Column::WIDTH), Real(50)); }),
              TypesetError(text));
    EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    // 50 here would mean that widths were written before the search for the space failed.
    EXPECT_TRUE(Cell(font, 0, Column::WIDTH) == Real(10)) << "the glyphs are as they were";
    EXPECT_TRUE(Cell(font, 1, Column::WIDTH) == Real(11));
}

TEST_F(GlyphProperties, CharactersAreCodePointsOrTheirTextsFirstCharacter)
{
    // 41 differs from the advances 11, 12 and 13 the font starts with, so reading it proves that
    // slot 1 was found.
    SetCell(m_font, 1, Column::ADVANCE, Real(41));
    struct Row {
        const char* name;
        Value character;
        const char* advance; // "error" when the character has no glyph
    };
    // A real is taken as the code point itself. An int64 is turned into text first, so 65 becomes
    // "65", whose first character "6" is code point 54, which Body lacks.
    const Row rows[] = {
        {"the real 65", Real(65), "41"},
        {"the string A", "A"_s, "41"},
        {"a string beginning with A", "AB"_s, "41"},
        {"the 64-bit 65 names \"6\"", Int64(65), "error"},
        {"the empty string names 0", ""_s, "error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.advance) == "error")
            EXPECT_NE(ErrorOf([&] { GetGlyph(row.character, Real(Column::ADVANCE)); }), "(no error)");
        else
            EXPECT_EQ(GetGlyph(row.character, Real(Column::ADVANCE)).ToText(), row.advance);
        NewLines();
    }
    // typeset_font_has_character always goes through ord.
    EXPECT_TRUE(Run(twl_Script_typeset_font_has_character, "Body"_s, "A"_s) == Bool(true));
    EXPECT_FALSE(bool(Run(twl_Script_typeset_font_has_character, "Body"_s, Real(65)))) << "65 is the text \"65\"";
    // 54 is the code point of "6", so the same real 65 that failed on Body is found here, and the
    // getter reaches that glyph through the int64 65.
    MakeFont("Digits", {54});
    EXPECT_TRUE(bool(Run(twl_Script_typeset_font_has_character, "Digits"_s, Real(65))));
    EXPECT_TRUE(bool(Run(twl_Script_typeset_glyph_get, "Digits"_s, Int64(65), Real(Column::UNICODE)) == Real(54)));
}

TEST_F(GlyphProperties, AMissingCharacterOrFontRaises)
{
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    // The message quotes the character as the caller gave it: the real 90 appears as "90", not as
    // the "Z" it stands for.
    const Row rows[] = {
        {"get", [] { GetGlyph("Z"_s, Real(Column::WIDTH)); }, "Character \"Z\" not found for font \"Body\""},
        {"set", [] { SetGlyph(Real(90), Column::WIDTH, Real(1)); }, "Character \"90\" not found for font \"Body\""},
        {"the empty string", [] { GetGlyph(""_s, Real(Column::WIDTH)); }, "Character \"\" not found for font \"Body\""},
        {"get, unknown font", [] { Run(twl_Script_typeset_glyph_get, "Nowhere"_s, "A"_s, Real(0)); },
         "Font \"Nowhere\" not recognised"},
        {"set, unknown font", [] { Run(twl_Script_typeset_glyph_set, "Nowhere"_s, "all"_s, Real(0), Real(0)); },
         "Font \"Nowhere\" not recognised"},
        {"has, unknown font", [] { Run(twl_Script_typeset_font_has_character, "Nowhere"_s, "A"_s); },
         "Font \"Nowhere\" not recognised"},
        {"ranges, unknown font", [] { Run(twl_Script_typeset_font_get_glyph_ranges, "Nowhere"_s); },
         "Font \"Nowhere\" not recognised"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(row.call), TypesetError(row.text));
        // Comparing the log inside the loop requires each failing call to add its own message and
        // nothing more.
        EXPECT_EQ(NewLines(), TypesetErrorLog(row.text));
    }
    // None of the failing calls may have touched Body; the widths are still those it was made
    // with.
    EXPECT_EQ(Cells(Column::WIDTH), (Lines{"10", "11", "12"}));
}

TEST_F(GlyphProperties, ACellOutsideTheGridIsNeitherWrittenNorRead)
{
    // Column 40 lies past the grid's last one. Neither call raises: the setter hands back 5 and a
    // later read gives undefined.
    EXPECT_TRUE(SetGlyph("A"_s, 40, Real(5)) == Real(5)) << "the value is still returned";
    EXPECT_TRUE(GetGlyph("A"_s, Real(40)).IsUndefined());
}

TEST_F(GlyphProperties, TheRangesAreTheRunsOfCodePoints)
{
    std::vector<double> codes;
    for (double code = 126; code >= 32; --code) codes.push_back(code); // the map's order is not the sort's
    for (double code : {163, 160, 162}) codes.push_back(code);
    MakeFont("Latin", codes);
    MakeFont("One", {65});
    // Covers code point 0, a run starting there, and a code point above 16 bits.
    MakeFont("Spread", {0, 1, 65, 0x1F600});
    // A font that covers nothing is made by clearing a duplicate's glyph map. The row for One
    // still expects 65, so the duplicate's map must be separate from its source's.
    Run(twl_Script_typeset_font_duplicate, "One"_s, "Empty"_s);
    Run(f_ds_map_clear, Get(Run(f_ds_map_find_value, FontMap(), "Empty"_s), n___glyphs_map));
    // Writes each range as "[kind first, kind last]", so a number and a string of the same digits
    // stay distinct.
    const auto ranges = [](const char* font, const Value& hex) {
        const Value list = Run(twl_Script_typeset_font_get_glyph_ranges, String(font), hex);
        std::string text;
        for (int32_t i = 0; i < Length(list); ++i) {
            const Value range = list.At(i);
            text += "[" + KindAndText(range.At(0)) + ", " + KindAndText(range.At(1)) + "]";
        }
        return text;
    };
    struct Row {
        const char* font;
        Value hex;
        std::string ranges;
    };
    // The runtime's text of a pointer: "null", else the C library's "%p".
    const auto text = [](uintptr_t code) {
        if (code == 0) return std::string("string null");
        char printed[32];
        // The form of "%p" varies between C libraries, in its prefix and padding for example, so
        // the expected text is printed here instead of being written out.
        std::snprintf(printed, sizeof printed, "%p", reinterpret_cast<void*>(code));
        return "string " + std::string(printed);
    };
    const auto hexRange = [&](uintptr_t first, uintptr_t last) { return "[" + text(first) + ", " + text(last) + "]"; };
    // Latin was given 163, 160, 162 in that order: 161 is absent, so 160 forms a run of one with
    // equal ends, and 162 and 163 join into another.
    const Row rows[] = {
        {"Latin", Undefined(), "[number 32, number 126][number 160, number 160][number 162, number 163]"},
        {"Latin", Bool(false), "[number 32, number 126][number 160, number 160][number 162, number 163]"},
        {"Latin", Bool(true), hexRange(32, 126) + hexRange(160, 160) + hexRange(162, 163)},
        {"One", Undefined(), "[number 65, number 65]"},
        {"Spread", Bool(true), hexRange(0, 1) + hexRange(65, 65) + hexRange(0x1F600, 0x1F600)},
        {"Empty", Undefined(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.font) + " " + KindAndText(row.hex));
        EXPECT_EQ(ranges(row.font, row.hex), row.ranges);
    }
    // An empty text could not tell an empty list from other results of no length, so the list's
    // length is checked too, with the hex argument left out.
    EXPECT_EQ(Length(Run(twl_Script_typeset_font_get_glyph_ranges, "Empty"_s)), 0);
}

} // namespace
