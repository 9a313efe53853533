// The markup parser's frame, glyph rows and tag epilogue: the first rows, the overall direction,
// tag reading, the characters no font draws and the glyph write with its fallback and kerning,
// alignment tags, the grids' growth, and the errors of a missing font, a font without a space and
// a second vertical alignment.

#include "ParserTestSupport.h"

#include "core/Error.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

using Parser = ParserTest;
using CodeList = std::vector<int64_t>;

// The glyph count includes the terminating row, so even empty text gives 1. The three starting
// controls (font, alignment, colour) take rows 0 to 2, which is why other tests read what tags
// wrote with ControlsFrom(3) and expect 3 as the control count of an untagged glyph.
TEST_F(Parser, EmptyTextLeavesTheFirstControlsAndTheTerminatingRow)
{
    const Value model = Build("");
    EXPECT_EQ(GlyphCount(), 1);
    EXPECT_EQ(ControlCount(), 3);
    EXPECT_EQ(Controls(), (Lines{"FONT string fnt_dejavu", "HALIGN number 0", "COLOUR int64 4294967295"}));
    // The terminating row has no height, unlike the space-sized rows made for line breaks and page
    // breaks.
    Lines terminating = MadeRowText("number 0", TypesetBidi::L2R, 0, 0, 0, 3);
    EXPECT_EQ(Row(0), terminating);
    EXPECT_EQ(KindAndText(Get(model, n___valign)), "number 0") << "the element's starting alignment";
    EXPECT_EQ(NewLines(), Lines{});
}

// An undefined hint leaves the direction to be found from the text, and a hint of 4 or 6 wins over
// the text. Text with no strong character gives 4.
TEST_F(Parser, TheOverallDirectionIsTheFirstStrongCharacterOutsideTags)
{
    const std::string hebrew = Utf8({0x05E9, 0x05DC});
    struct Case {
        const char* name;
        std::string text;
        Value hint;
        int64_t bidi;
    };
    // The overlong pair works out as (0xC1 & 0x1F) << 6 = 64, plus 0x9B & 0x3F = 27, which is 91,
    // the code of the opening bracket. With three brackets the Hebrew still decides the direction,
    // even though the tag test below reads that shape as an escaped bracket followed by a tag.
    const Case rows[] = {
        {"Latin", "abc", Undefined(), 4},
        {"Hebrew first", ". " + hebrew + "abc", Undefined(), 6},
        {"spaces and punctuation", "  .,!", Undefined(), 4},
        {"a code point the table lacks", Utf8({0x4E00}) + hebrew, Undefined(), 4},
        {"Hebrew inside a tag", "[" + hebrew + "]abc", Undefined(), 4},
        {"Hebrew after two brackets", "[[" + hebrew, Undefined(), 6},
        {"Hebrew in a tag after three brackets", "[[[" + hebrew + "]x", Undefined(), 6},
        // 0xC1 0x9B decodes, by its masks, to the bracket: it opens a tag, or is escaped by one.
        {"an overlong bracket opens a tag", "\xC1\x9B" + hebrew, Undefined(), 4},
        {"an overlong bracket after a bracket", "[\xC1\x9B" + hebrew, Undefined(), 6},
        {"a hint of 6", "abc", Int64(6), 6},
        {"a hint of 4", hebrew, Int64(4), 4},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const Value element = Element(row.text);
        // The hint has to be on the element before Build, which copies it into the generator state
        // ahead of the two stages.
        Set(element, n___bidi_hint, row.hint);
        Build(element);
        EXPECT_EQ(KindAndText(Get(State(), n___overall_bidi)), "int64 " + std::to_string(row.bidi));
        // The last row is the terminating one, and its class is the overall direction rather than
        // that of the last character.
        EXPECT_EQ(KindAndText(Cell(GlyphCount() - 1, G::BIDI)), "int64 " + std::to_string(row.bidi));
        // Some cases log missing glyphs or unknown tags. Taking the lines here keeps them out of
        // the next reading of the console.
        NewLines();
    }
}

TEST_F(Parser, TagsAreReadBetweenBracketsAndTheirPartsKeepTheirSpaces)
{
    struct Case {
        const char* text;
        CodeList codes;
        Lines lines;
    };
    // The warning must repeat the tag exactly, including the space before the 2. A closing bracket
    // outside a tag is plain text, a tag left open at the end of the text is dropped without a
    // warning, and a carriage return writes no row, so CR LF gives a single 10.
    const Case rows[] = {
        {"[nope, 2,b]", {}, {TypesetTrace("Warning! Unrecognised command tag [nope, 2,b]")}},
        {"a]b", {'a', ']', 'b'}, {}},
        {"a[[b", {'a', '[', 'b'}, {}},
        {"[[[/c]x", {'[', 'x'}, {}},
        {"ab[wave", {'a', 'b'}, {}},
        {"a\r\nb", {'a', 10, 'b'}, {}},
        {"a  b", {'a', 32, 32, 'b'}, {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.text);
        Build(row.text);
        EXPECT_EQ(Codes(), row.codes);
        EXPECT_EQ(NewLines(), row.lines);
    }
    // "[[[/c]x": the escaped bracket, then the tag's colour row before x.
    Build("[[[/c]x");
    // The colour written by the closing tag is 4294967295, or 0xFFFFFFFF, the same value as the
    // starting colour.
    EXPECT_EQ(ControlsFrom(3), Lines{"COLOUR int64 4294967295"});
    // A glyph row stores how many control rows precede it. The bracket comes before the tag and
    // has 3, while x comes after it and has 4.
    EXPECT_EQ(KindAndText(Cell(0, G::CONTROL_COUNT)), "number 3");
    EXPECT_EQ(KindAndText(Cell(1, G::CONTROL_COUNT)), "number 4");

    // Tags ignored: every bracket is text.
    for (const char* text : {"[wave]", "[["}) {
        SCOPED_TRACE(text);
        const Value element = Element(text);
        Set(element, n___ignore_command_tags, Bool(true));
        Build(element);
        // With tags ignored, the doubled bracket is not folded into one: "[wave]" gives 6 glyphs
        // and "[[" gives 2. Byte length equals glyph count here because both texts are ASCII.
        EXPECT_EQ(Codes().size(), std::string(text).size());
        EXPECT_EQ(ControlCount(), 3);
    }
}

// A bad byte neither stops the parse nor is skipped. The code its masks give is looked up, is
// missing from the font, and is drawn as "?" (63), while the warning names the decoded code.
TEST_F(Parser, MalformedBytesDecodeByTheirMasks)
{
    // 0xFF fits none of the lead byte patterns and is taken as its own value, 255.
    Build("a\xFF");
    EXPECT_EQ(Codes(), (CodeList{'a', 63}));
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Couldn't find glyph data for character code 255 (" + Utf8({255}) +
                                             ") in font \"fnt_dejavu\"")});
    // 0xE2 announces three bytes but the text ends there. The absent bytes add nothing, so the
    // code is (0xE2 & 0x0F) << 12 = 2 * 4096 = 8192.
    Build("a\xE2");
    EXPECT_EQ(Codes(), (CodeList{'a', 63}));
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Couldn't find glyph data for character code 8192 (" + Utf8({0x2000}) +
                                             ") in font \"fnt_dejavu\"")});
}

TEST_F(Parser, CharactersNoFontDrawsAreRowsOfTheSpaceMetrics)
{
    Build(std::string("\n\t ") + Utf8({0xA0, 0x200B}) + "\x01");
    const double space = SpaceWidth();
    const double height = LineHeight();
    // The classes are 2 for a newline, 0 for whitespace and 1 for a symbol. A tab is four spaces
    // wide, while the line break and the zero-width space have no width but keep the line height.
    const struct {
        int64_t bidi;
        double width;
        const char* code;
    } rows[] = {{2, 0, "number 10"},
                {0, 4 * space, "number 9"},
                {0, space, "number 32"},
                {1, space, "number 160"},
                {0, 0, "number 8203"}};
    // Five drawn rows and the terminating row make six. This is an assertion that stops the test,
    // since the loop below relies on those rows being there.
    ASSERT_EQ(GlyphCount(), 6) << "the control character writes nothing";
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(Row(i), MadeRowText(rows[i].code, rows[i].bidi, rows[i].width, height, rows[i].width, 3));
    }
}

TEST_F(Parser, GlyphsAreTheFontsRowsWithKerningOnTheEarlierGlyph)
{
    Build("AVb");
    Lines a = FontRow(kParserFont, 'A', 3);
    const Value pair = Run(twl_Script_typeset_kerning_pair_get, String(kParserFont), "A"_s, "V"_s);
    // With a pair value of 0 the comparison below would pass even if kerning were never applied.
    ASSERT_NE(pair.ToReal(), 0) << "DejaVu kerns A then V";
    // Cells are compared as text such as "number 9", so substr(7) drops the kind and its space
    // before the number is read. Kerning changes the separation of A alone, and the row of V stays
    // as the font has it.
    a[G::SEPARATION] = KindAndText(Real(std::stod(a[G::SEPARATION].substr(7)) + pair.ToReal()));
    EXPECT_EQ(Row(0), a);
    EXPECT_EQ(Row(1), FontRow(kParserFont, 'V', 3));
    EXPECT_EQ(Row(2), FontRow(kParserFont, 'b', 3));

    // A missing character is the "?" glyph, and still kerns as itself.
    const Value font = MakeFont("fnt_small", {32, 63, 65});
    // A kerning key holds the later character in the high 16 bits and the earlier one in the low
    // 16: 0x4E00 after A is (19968 << 16) | 65.
    Run(f_ds_map_set, Get(font, n___kerning_map), Real((0x4E00 << 16) | 65), Real(5));
    Run(f_ds_map_set, Get(font, n___kerning_map), Real((66 << 16) | 65), Real(7)); // B after A: never met
    Value element = Element("A" + Utf8({0x4E00}) + "B");
    Set(element, n___starting_font, "fnt_small"_s);
    Build(element);
    EXPECT_EQ(Codes(), (CodeList{65, 63, 63}));
    // The 5 comes from the pair of A and U+4E00. Had the lookup used the "?" drawn in its place,
    // no entry would match and the separation would stay 13.
    EXPECT_EQ(Cell(0, G::SEPARATION).ToReal(), 11 + 2 + 5);
    EXPECT_EQ(NewLines(),
              (Lines{TypesetTrace("Couldn't find glyph data for character code 19968 (" + Utf8({0x4E00}) +
                                  ") in font \"fnt_small\""),
                     TypesetTrace("Couldn't find glyph data for character code 66 (B) in font \"fnt_small\"")}));

    // Without "?" the character is left out and the next kerns against the one before it.
    MakeFont("fnt_bare", {32, 65, 66});
    element = Element("AxB");
    Set(element, n___starting_font, "fnt_bare"_s);
    Build(element);
    // Two warnings but no row for x: the first reports the character, the second the replacement
    // that is also missing.
    EXPECT_EQ(Codes(), (CodeList{65, 66}));
    EXPECT_EQ(NewLines(),
              (Lines{TypesetTrace("Couldn't find glyph data for character code 120 (x) in font \"fnt_bare\""),
                     TypesetTrace("Couldn't find \"missing character\" glyph data, character code 63 (?) in font "
                                  "\"fnt_bare\"")}));
}

// The scale tag is never closed, so the glyphs after it are still waiting to be scaled when the
// text runs out. Every column from X to SCALE must come out doubled, the scale itself included.
TEST_F(Parser, AnOpenScaleIsFlushedAtTheEnd)
{
    Build("[scale,2]ab");
    for (int32_t row = 0; row < 2; ++row) {
        const Lines font = FontRow(kParserFont, row == 0 ? 'a' : 'b', 3);
        for (int32_t column = G::X; column <= G::SCALE; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(Cell(row, column).ToReal(), 2 * std::stod(font[size_t(column)].substr(7)));
        }
    }
}

TEST_F(Parser, AlignmentTagsEndTheLineTheyStandIn)
{
    const double height = LineHeight();
    struct Case {
        const char* text;
        CodeList codes;
        Lines controls;
    };
    // A line break (10) is added only when the current line already holds something. At the start
    // of the text or straight after a written break none is added, while a sprite, coded -1,
    // counts as content. Repeating the alignment in force writes neither a break nor a control
    // row.
    const Case rows[] = {
        {"[fa_right]a", {'a'}, {"HALIGN number 2"}},
        {"a[fa_right]b", {'a', 10, 'b'}, {"HALIGN number 2"}},
        {"a\n[fa_center]b", {'a', 10, 'b'}, {"HALIGN number 1"}},
        {"[spr_two][pin_left]", {-1, 10}, {"HALIGN number 3"}},
        {"a[fa_left][fa_left]b", {'a', 'b'}, {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.text);
        Build(row.text);
        EXPECT_EQ(Codes(), row.codes);
        EXPECT_EQ(ControlsFrom(3), row.controls);
    }
    Build("a[fa_right]b");
    // The added break already counts the new alignment row, 3 + 1 = 4, so the alignment is in
    // force from the break on.
    EXPECT_EQ(Row(1), MadeRowText("number 10", TypesetBidi::NEWLINE, 0, height, 0, 4));
    Build("a\n[fa_center]b");
    EXPECT_EQ(KindAndText(Cell(1, G::CONTROL_COUNT)), "number 4") << "the line break counts the HALIGN row";

    // A vertical alignment is the model's, once.
    EXPECT_EQ(KindAndText(Get(Build("[fa_bottom]a[fa_bottom]"), n___valign)), "number 2");
    EXPECT_EQ(ErrorOf([] { Build("[fa_top]a[fa_middle]"); }),
              TypesetError("In-line vertical alignment cannot be set more than once"));
}

TEST_F(Parser, MissingFontsStopTheParse)
{
    Value element = Element("a");
    Set(element, n___starting_font, Undefined());
    EXPECT_EQ(ErrorOf([&] { Build(element); }),
              TypesetError("The default font has not been set\nCheck that you've added fonts to Typeset "
                           "(typeset_font_add() / typeset_font_add_from_sprite() etc.)"));

    MakeFont("fnt_nospace", {65});
    element = Element("a");
    Set(element, n___starting_font, "fnt_nospace"_s);
    EXPECT_EQ(ErrorOf([&] { Build(element); }),
              TypesetError("The space character is missing from font definition for \"fnt_nospace\""));
    // With errors suppressed the error returns: the parse ends with false and no terminating row.
    Prepare(element);
    const Value model = Model();
    Value result;
    {
        // The scope covers the parse alone, so errors are raised as usual again for the last case.
        ErrorSuppressionScope suppressed;
        result = Parse(model);
    }
    EXPECT_EQ(KindAndText(result), "bool 0");
    // Both counts stay at zero: the font is checked before even the three starting controls are
    // recorded.
    EXPECT_EQ(GlyphCount(), 0);
    EXPECT_EQ(ControlCount(), 0);
    // A later switch to it ends the parse the same way.
    EXPECT_EQ(ErrorOf([] { Build("a[fnt_nospace]b"); }),
              TypesetError("The space character is missing from font definition for \"fnt_nospace\""));
    NewLines();
}

TEST_F(Parser, LongTextsAndManyTagsGrowTheGridsAndLoseNoRow)
{
    Build(std::string(100000, 'x'));
    // 100000 glyphs and the terminating row. The width check below asks for at least one column
    // more than the rows in use.
    EXPECT_EQ(GlyphCount(), 100001);
    EXPECT_EQ(KindAndText(Cell(99999, G::UNICODE)), "number 120");
    EXPECT_GE(Generator_Tables().glyphs.Width(), 100002);

    std::string tags;
    for (int i = 0; i < 1500; ++i) tags += "[c_red]a";
    Build(tags);
    // Each colour tag writes a row even when the colour does not change: 3 + 1500 = 1503.
    EXPECT_EQ(ControlCount(), 1503);
    EXPECT_GE(GridWidth(n___control_grid), 1503);
    // 4278190335 is 0xFF0000FF, full alpha in the top byte and full red in the lowest.
    EXPECT_EQ(ControlsFrom(1502), Lines{"COLOUR int64 4278190335"});
    EXPECT_EQ(KindAndText(Cell(1499, G::CONTROL_COUNT)), "number 1503");
}

TEST_F(Parser, RowsOfAnEarlierBuildLeaveNothingBehind)
{
    // This build fills the shared grid with scaled, Arabic and sprite rows. The next one writes
    // over them, so a column it failed to set would show an old value in the whole-row
    // comparisons.
    Build("[scale,3]" + Utf8({0x0628}) + "[spr_two,1]");
    Build("\t[nbsp][zwsp][/page]");
    const double space = SpaceWidth();
    const double height = LineHeight();
    EXPECT_EQ(Row(0), MadeRowText("number 9", TypesetBidi::WHITESPACE, 4 * space, height, 4 * space, 3));
    EXPECT_EQ(Row(1), MadeRowText("number 160", TypesetBidi::SYMBOL, space, height, space, 3));
    EXPECT_EQ(Row(2), MadeRowText("number 8203", TypesetBidi::WHITESPACE, 0, height, 0, 3));
    // The page break is a row of code 0 with the line height, which sets it apart from the
    // terminating row of code 0 after it. None of these tags writes a control row, so the count
    // stays at 3.
    EXPECT_EQ(Row(3), MadeRowText("number 0", TypesetBidi::NEWLINE, 0, height, 0, 3));
    EXPECT_EQ(Row(4), MadeRowText("number 0", TypesetBidi::L2R, 0, 0, 0, 3));
}

} // namespace
