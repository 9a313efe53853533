// Generator stage 3 and the Krutidev maps it reads: Unicode Devanagari parsed by stage 2, then
// reordered and recoded for a Krutidev font (DejaVu Sans baked with the Windows-1252 characters
// the table draws with, tagged as Krutidev), compared as code sequences, glyph counts, whole rows
// and the library's lines.

#include <random>

#include "ParserTestSupport.h"
#include "Pack.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

// The baked font, its tag and the starting font must agree on this name; Missing spells it out
// again inside its expected lines.
constexpr const char* kKrutidevFont = "fnt_krutidev";

// Krutidev characters as the converted codes a Krutidev font registers them under.
std::vector<int64_t> Kd(std::u16string_view characters)
{
    std::vector<int64_t> codes;
    // The offset is 65535, not 65536, so 'd' (100) becomes 65635. Codes the conversion leaves
    // alone, such as a space or a page break, must not go through here; tests add them with Join.
    for (char16_t c : characters) codes.push_back(int64_t(c) + 65535);
    return codes;
}

std::vector<int64_t> Join(std::initializer_list<std::vector<int64_t>> parts)
{
    std::vector<int64_t> codes;
    for (const auto& part : parts) codes.insert(codes.end(), part.begin(), part.end());
    return codes;
}

// Baking happens once per process, in the static's initialiser, and each caller gets its own copy.
// A failed read is reported there without stopping the test, since the lambda has to return a
// font.
PackFont KrutidevDejaVu()
{
    static const PackFont baked = [] {
        PackFont font;
        font.name = kKrutidevFont;
        font.family = "DejaVu Sans";
        font.size = 12;
        font.ranges = {{32, 126}, {0xA0, 0xFF}};
        // These characters lie outside the two ranges above, so each gets a range of one code. The
        // tests need some of them: 0x2014 is drawn for the vowel sign in "kripaya" and 0x0152 for
        // the abbreviation sign.
        for (uint32_t code :
             {0x0152, 0x0160, 0x0192, 0x02C6, 0x2013, 0x2014, 0x201A, 0x201E, 0x2020, 0x2021, 0x2026, 0x2030, 0x2039})
            font.ranges.push_back({code, code});
        std::vector<PackFont> fonts{font};
        PackTextures scratch;
        std::string error;
        EXPECT_TRUE(Pack_ReadFonts("", &fonts, &scratch, &error)) << error;
        return fonts[0];
    }();
    return baked;
}

// Parsed builds a model from an element, Stage3 converts it, and the inherited readers such as
// Codes, Row and GlyphCount then look at the glyph grid. Those readers take no model: they see
// whatever the latest parse or conversion left, so results have to be read or copied before the
// next text is parsed.
class Devanagari : public ParserTest {
public:
    // Stages 1 and 2 of the text in the font, then stage 3; the model.
    static Value Convert(const std::string& text, const char* font = kKrutidevFont)
    {
        const Value model = Parsed(text, font);
        Stage3(model);
        return model;
    }
    // Stops before the conversion, so a test can record the parser's rows or change the model
    // first.
    static Value Parsed(const std::string& text, const char* font = kKrutidevFont)
    {
        const Value element = Element(text);
        // The font has to be set before Build, which parses the text with it.
        Set(element, n___starting_font, String(font));
        return Build(element);
    }
    static void Stage3(const Value& model)
    {
        // The script runs with the model as its own object, so the flag it checks is that model's;
        // the rows come from the shared grids and must still belong to the same text.
        Call(twl_Script___typeset_gen_3_devanagari, model.Raw()->AsObject(), GlobalObject);
    }
    static std::vector<std::vector<std::string>> Rows()
    {
        std::vector<std::vector<std::string>> rows;
        // The rows are copied out as text, terminating row included, so a snapshot survives later
        // changes to the grid.
        for (int32_t row = 0; row < GlyphCount(); ++row) rows.push_back(Row(row));
        return rows;
    }
    // The two lines of a code the font misses, the "?" missing too.
    static Lines Missing(const std::string& code, const std::string& character)
    {
        // The code is given in decimal, as the log prints it: the nukta 0x093C is "2364". The
        // requested character is reported first, then the failed fallback to "?".
        return {TypesetTrace("Couldn't find glyph data for character code " + code + " (" + character +
                             ") in font \"fnt_krutidev\""),
                TypesetTrace("Couldn't find glyph data for character code 63 (?) in font \"fnt_krutidev\"")};
    }

protected:
    void AddToGame(PackGame& game) override
    {
        // The parser fixture's own additions stay in place, since tests here also use kParserFont.
        ParserTest::AddToGame(game);
        TypesetTest_AddFont(game, KrutidevDejaVu());
        // The tag is what marks the font as Krutidev, so its glyphs are found under the codes Kd
        // gives instead of plain character codes.
        game.tags.push_back({kKrutidevFont, {"typeset krutidev"}});
    }
};

// The codes leave out the terminating row but glyphCount includes it, so the empty text has no
// codes and a count of 1. CommonWords doesn't compare the count and passes 0.
struct Conversion {
    const char* name;
    std::string text;
    std::vector<int64_t> codes;
    int32_t glyphCount;
};

TEST_F(Devanagari, SyllablesAreReorderedAndRecoded)
{
    // This row keeps its plain Unicode value, without the 65535 offset, so it can't be written
    // through Kd.
    const int64_t nukta = 0x093C;
    // Each count is the number of codes plus one. RA, virama, KA are three rows; the reph becomes
    // a single Z behind the d, which leaves two codes and a count of 3. In the conjunct case the
    // sign passes both KA virama and TA, giving f, D, r after the two codes for SHA. In the reph
    // case with a vowel sign, Z lands behind the sign's h, not directly behind the consonant.
    for (const Conversion& c : std::initializer_list<Conversion>{
             {"ka short-i: the sign moves in front", Utf8({0x0915, 0x093F}), Kd(u"fd"), 3},
             {"reph: behind its consonant, a row fewer", Utf8({0x0930, 0x094D, 0x0915}), Kd(u"dZ"), 3},
             {"o: three codes, two rows more", Utf8({0x0913, 0x0915}), Kd(u"vksd"), 5},
             {"ta virama ta virama: one code", Utf8({0x0924, 0x094D, 0x0924, 0x094D}), Kd(u"\u00D9"), 2},
             {"qa splits into ka nukta", Utf8({0x0958}), Kd(u"d"), 2},
             {"ka nukta", Utf8({0x0915, 0x093C}), Kd(u"d"), 2},
             {"nnna: the nukta row stays", Utf8({0x0929, 0x0915}), Join({Kd(u"u"), {nukta}, Kd(u"d")}), 4},
             {"the short-i sign at row 0 stays", Utf8({0x093F}), {0x093F}, 2},
             {"the sign in front of a whole conjunct", Utf8({0x0936, 0x0915, 0x094D, 0x0924, 0x093F}), Kd(u"'kfDr"), 6},
             {"a reph with its cluster's vowel sign", Utf8({0x0917, 0x0930, 0x094D, 0x092E, 0x0940}), Kd(u"xehZ"), 5},
             {"RA virama at the very end converts as it stands", Utf8({0x0915, 0x0930, 0x094D}), Kd(u"dj~"), 4},
             {"a page break is no end of a run", Utf8({0x0915}) + "[/page]" + Utf8({0x0915}),
              Join({Kd(u"d"), {0}, Kd(u"d")}), 4},
             {"the empty text", "", {}, 1},
         }) {
        SCOPED_TRACE(c.name);
        Convert(c.text);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(GlyphCount(), c.glyphCount);
        // Cases that leave a nukta or a lone sign log missing glyphs; those lines are dropped here
        // and checked in the tests below.
        TakeLines();
    }
}

TEST_F(Devanagari, RowsComeWholeFromTheirFont)
{
    const Value model = Convert(Utf8({0x0915, 0x093F}));
    EXPECT_EQ(KindAndText(Get(model, n___has_devanagari)), "bool 1");
    const int32_t count = ControlCount();
    // The sign typed second now fills row 0. The whole row must match the font's data for the new
    // code, because recoding the character alone would leave the old glyph's measurements behind.
    EXPECT_EQ(Row(0), FontRow(kKrutidevFont, 65535 + 'f', count));
    EXPECT_EQ(Row(1), FontRow(kKrutidevFont, 65535 + 'd', count));
    const Lines end = Row(2);
    // The kinds matter too: the terminating row holds a real 0 as its character and an int64 2 as
    // its direction. Its control count is compared separately because it follows the text's
    // controls.
    EXPECT_EQ((Lines(end.begin(), end.begin() + 8)),
              (Lines{"number 0", "int64 2", "number 0", "number 0", "number 0", "number 0", "number 0", "number 0"}));
    EXPECT_EQ(end[G::CONTROL_COUNT], KindAndText(Real(count)));
    EXPECT_EQ(TakeLines(), Lines{});

    // The empty text's terminating row.
    Convert("");
    EXPECT_EQ(KindAndText(Cell(0, G::UNICODE)), "number 0");
    EXPECT_EQ(KindAndText(Cell(0, G::BIDI)), "int64 2");
    EXPECT_EQ(KindAndText(Cell(0, G::CONTROL_COUNT)), "number 0");
}

TEST_F(Devanagari, TheNuktaRowKeepsItsLettersControlCount)
{
    Convert(Utf8({0x0929}) + "[c_red]" + Utf8({0x0915}));
    EXPECT_EQ(Codes(), Join({Kd(u"u"), {0x093C}, Kd(u"d")}));
    // Controls are applied by this count, so a row split off from a letter must carry the letter's
    // own number. The [c_red] tag raises it by one for the KA behind it, not for the nukta.
    const int32_t letter = Cell(0, G::CONTROL_COUNT).ToInt32();
    EXPECT_EQ(Cell(1, G::CONTROL_COUNT).ToInt32(), letter);
    EXPECT_EQ(Cell(2, G::CONTROL_COUNT).ToInt32(), letter + 1);
    EXPECT_EQ(TakeLines(), Missing("2364", "\u093C"));
}

TEST_F(Devanagari, RowsNoKrutidevGlyphDrawsKeepWhatTheParserWrote)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t row;
        Lines lines;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a space keeps the parser's row", Utf8({0x0915}) + " " + Utf8({0x0915}), 1, {}},
         }) {
        SCOPED_TRACE(c.name);
        Parsed(c.text);
        // The row is recorded after parsing alone; Convert then parses the same text afresh before
        // converting, so any difference comes from stage 3.
        const Lines before = Row(c.row);
        Convert(c.text);
        EXPECT_EQ(Row(c.row), before);
        EXPECT_EQ(TakeLines(), c.lines);
    }
    Convert(Utf8({0x093F}));
    EXPECT_EQ(TakeLines(), Missing("2367", "\u093F"));

    // A Latin letter keeps its row, though the font holds it (and "?") only as Krutidev codes:
    // the conversion reports it, then "?", and the row keeps what the parser wrote.
    Convert("a");
    // One row for the letter and one for the end of the text.
    EXPECT_EQ(GlyphCount(), 2);
    EXPECT_EQ(Codes(), std::vector<int64_t>{97});
    EXPECT_EQ(TakeLines(), Missing("97", "a"));
}

// In a Krutidev font, which holds no glyph under a character's own code, punctuation and quotes
// keep their rows through the parser, so the lookup map draws them.
TEST_F(Devanagari, PunctuationKeepsItsRowsAndIsConverted)
{
    const std::vector<int64_t> ka = Kd(u"d");
    for (const Conversion& c : std::initializer_list<Conversion>{
             {"ka, ka?", Utf8({0x0915}) + ", " + Utf8({0x0915}) + "?", Join({Kd(u"d]"), {32}, Kd(u"d\\")}), 6},
             {"typographic quotes", Utf8({0x2018, 0x0915, 0x2019, 0x201C, 0x0915, 0x201D}), Kd(u"^d*\u00DEd\u00DF"), 7},
             {"brackets, braces and equals", "(" + Utf8({0x0915}) + "){=}",
              Join({Kd(u"\u00BC"), ka, Kd(u"\u00BD\u00BF\u00BE\u00C0")}), 7},
             {"danda, hyphen, micro sign, abbreviation sign, full stop",
              Utf8({0x0964}) + "-" + Utf8({0x00B5, 0x0970}) + ".", Kd(u"A&&\u0152-"), 6},
             {"x", "x", Kd(u"\u00DB"), 2},
             {"ASCII quotes alternate", "'" + Utf8({0x0915}) + "'\"\"", Join({Kd(u"^"), ka, Kd(u"*\u00DF\u00DE")}), 6},
         }) {
        SCOPED_TRACE(c.name);
        Convert(c.text);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(GlyphCount(), c.glyphCount);
        EXPECT_EQ(TakeLines(), Lines{});
    }
}

// Quotes alternate between the opening and closing Krutidev codes and keep them through the
// lookup; a font that holds the quotes under both codes shows it.
TEST_F(Devanagari, QuotesAlternate)
{
    // The last four codes are the converted quotes: 65535 plus 94 (^), 42 (*), 223 and 222. With
    // both forms present, neither the parser nor the conversion has a missing glyph to report.
    MakeFont("fnt_quotes", {32, 34, 39, 63, 65629, 65577, 65758, 65757});
    const Value model = Parsed("''\"\"'", "fnt_quotes");
    // This font isn't tagged and the text has no Devanagari, so the flag is set by hand; without
    // it stage 3 would leave the rows as they are.
    Set(model, n___has_devanagari, Bool(true));
    Stage3(model);
    EXPECT_EQ(Codes(), Kd(u"^*\u00DF\u00DE^"));
    EXPECT_EQ(TakeLines(), Lines{});
}

TEST_F(Devanagari, AModelWithoutDevanagariIsUntouched)
{
    const Value model = Parsed("Score [c_red]12[/c]", kParserFont);
    // The comparison below means something only if the flag is off, so the test stops here
    // otherwise.
    ASSERT_EQ(KindAndText(Get(model, n___has_devanagari)), "bool 0");
    const auto before = Rows();
    Stage3(model);
    EXPECT_EQ(Rows(), before);
}

TEST_F(Devanagari, TheScaleInForceStaysOnReloadedRows)
{
    // In a font that is not Krutidev the converted code is missing: "?" is drawn at the scale.
    Convert("[scale,2]a" + Utf8({0x0915}), kParserFont);
    // KA converts to 'd', 100 + 65535 = 65635, and the four bytes are that number as a UTF-8
    // character. A single line is expected, because this font does hold the "?" drawn in its
    // place.
    EXPECT_EQ(TakeLines(), (Lines{TypesetTrace("Couldn't find glyph data for character code 65635 (" +
                                               std::string("\xF0\x90\x81\xA3") + ") in font \"fnt_dejavu\"")}));
    // Row 0 is the plain "a" and row 1 the "?" that stands in for KA; both must carry the scale.
    for (const auto& [row, code] : {std::pair{0, 97.0}, std::pair{1, 63.0}}) {
        SCOPED_TRACE(row);
        const Lines font = FontRow(kParserFont, code, 0);
        const Lines reloaded = Row(row);
        // The loop ends before the control count, which belongs to the text and not to the font's
        // data.
        for (int32_t column = G::UNICODE; column < G::CONTROL_COUNT; ++column) {
            SCOPED_TRACE(column);
            // Columns from X to SCALE depend on the scale and must be twice the font's values; the
            // others are copied unscaled.
            if (column < G::X || column > G::SCALE) {
                EXPECT_EQ(reloaded[column], font[column]);
                continue;
            }
            // A cell is printed as its kind, a space and its value, so the number starts after the
            // first space.
            const double own = std::stod(font[column].substr(font[column].find(' ') + 1));
            EXPECT_DOUBLE_EQ(Cell(row, column).ToReal(), 2 * own);
        }
    }
}

TEST_F(Devanagari, LongTextsGrowBothGrids)
{
    std::string text;
    for (int i = 0; i < 1200; ++i) text += Utf8({0x0913}) + " ";
    Convert(text);
    // Each pair of O and space is two parsed rows but four converted ones, v, k, s and the space:
    // 1200 * 4 = 4800, plus the terminating row.
    ASSERT_EQ(GlyphCount(), 4801);
    const std::vector<int64_t> codes = Codes();
    EXPECT_EQ((std::vector<int64_t>(codes.end() - 4, codes.end())), Join({Kd(u"vks"), {32}}));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 65535 + 'v'), 1200);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 32), 1200);
    // The spaces move, through temp2 at their rows in the parser's text.
    EXPECT_GE(GridWidth(n___temp2_grid), 2400);
    EXPECT_EQ(TakeLines(), Lines{});

    // Random Devanagari code points: every line is a glyph the font misses, none of a cell
    // outside a grid.
    std::mt19937 random(106);
    // The generator's seed is fixed, so each run converts the same 10000 characters from 0x0900 to
    // 0x097F and a failure can be repeated.
    text.clear();
    for (int i = 0; i < 10000; ++i) text += Utf8({uint32_t(0x0900 + random() % 0x80)});
    Convert(text);
    EXPECT_GT(GlyphCount(), 1);
    for (const std::string& line : TakeLines()) {
        SCOPED_TRACE(line);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; an error about a cell outside a grid would fail it.
        EXPECT_EQ(line.rfind("Typeset: Couldn't find glyph data for character code ", 0), 0u);
    }
}

// Twenty common words, each worked out by hand from the table and the reordering rules.
TEST_F(Devanagari, CommonWords)
{
    // A letter may need more than one code and a cluster may need fewer: in "bharat" BHA gives Hk
    // and the vowel sign another k, while in "patr" TA, virama and RA together give a single =. In
    // "sthiti" each short-i sign moves in front of its own cluster, so f appears twice.
    for (const Conversion& c : std::initializer_list<Conversion>{
             {"namaste", Utf8({0x0928, 0x092E, 0x0938, 0x094D, 0x0924, 0x0947}), Kd(u"ueLrs"), 0},
             {"bharat", Utf8({0x092D, 0x093E, 0x0930, 0x0924}), Kd(u"Hkkjr"), 0},
             {"hindi", Utf8({0x0939, 0x093F, 0x0902, 0x0926, 0x0940}), Kd(u"fganh"), 0},
             {"hindi with a half na", Utf8({0x0939, 0x093F, 0x0928, 0x094D, 0x0926, 0x0940}), Kd(u"fgUnh"), 0},
             {"pani", Utf8({0x092A, 0x093E, 0x0928, 0x0940}), Kd(u"ikuh"), 0},
             {"kitab", Utf8({0x0915, 0x093F, 0x0924, 0x093E, 0x092C}), Kd(u"fdrkc"), 0},
             {"ghar", Utf8({0x0918, 0x0930}), Kd(u"?kj"), 0},
             {"dost", Utf8({0x0926, 0x094B, 0x0938, 0x094D, 0x0924}), Kd(u"nksLr"), 0},
             {"pyar", Utf8({0x092A, 0x094D, 0x092F, 0x093E, 0x0930}), Kd(u"I;kj"), 0},
             {"dharm", Utf8({0x0927, 0x0930, 0x094D, 0x092E}), Kd(u"/keZ"), 0},
             {"shakti", Utf8({0x0936, 0x0915, 0x094D, 0x0924, 0x093F}), Kd(u"'kfDr"), 0},
             {"vidyalay", Utf8({0x0935, 0x093F, 0x0926, 0x094D, 0x092F, 0x093E, 0x0932, 0x092F}), Kd(u"fo|ky;"), 0},
             {"suraj", Utf8({0x0938, 0x0942, 0x0930, 0x091C}), Kd(u"lwjt"), 0},
             {"main", Utf8({0x092E, 0x0948, 0x0902}), Kd(u"eSa"), 0},
             {"kripaya", Utf8({0x0915, 0x0943, 0x092A, 0x092F, 0x093E}), Kd(u"\u2014i;k"), 0},
             {"patr", Utf8({0x092A, 0x0924, 0x094D, 0x0930}), Kd(u"i="), 0},
             {"gyan", Utf8({0x091C, 0x094D, 0x091E, 0x093E, 0x0928}), Kd(u"Kku"), 0},
             {"shri", Utf8({0x0936, 0x094D, 0x0930, 0x0940}), Kd(u"Jh"), 0},
             {"guru", Utf8({0x0917, 0x0941, 0x0930, 0x0941}), Kd(u"xq#"), 0},
             {"kshama", Utf8({0x0915, 0x094D, 0x0937, 0x092E, 0x093E}), Kd(u"{kek"), 0},
             {"garmi", Utf8({0x0917, 0x0930, 0x094D, 0x092E, 0x0940}), Kd(u"xehZ"), 0},
             {"sthiti", Utf8({0x0938, 0x094D, 0x0925, 0x093F, 0x0924, 0x093F}), Kd(u"fLFkfr"), 0},
         }) {
        SCOPED_TRACE(c.name);
        Convert(c.text);
        EXPECT_EQ(Codes(), c.codes);
        // An empty log also proves that the baked ranges cover the codes these words use.
        EXPECT_EQ(TakeLines(), Lines{});
    }
}

} // namespace
