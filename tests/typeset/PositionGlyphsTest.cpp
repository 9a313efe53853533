// Glyph positioning (stage 8): the line starts of the seven alignments in both paragraph
// directions, justification, the trimmed trailing space, the display order of runs, vertical
// centring, the packed reveal index and the bounds; a line alignment outside the seven placed as
// left.

#include "LayoutTestSupport.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;

namespace {

using PositionGlyphs = LayoutTest;
namespace B = TypesetBidi;

struct Laid {
    Value model;
    // Each word's placed x: its first glyph's x after the stage less the x word building gave it.
    std::vector<double> wordX;
};

// The glyphs through stages 4 to 8 in a box of the width, under the alignment (a control before
// glyph 0), in the paragraph direction.
Laid Place(std::vector<HandGlyph> glyphs, double maxWidth, const Value& halign, int64_t paragraph = B::L2R,
           bool hasR2l = false)
{
    const Value model = LayoutTest::NewModel();
    Set(model, n___has_r2l, Bool(hasR2l));
    LayoutTest::Begin(LayoutTest::LayoutElement("", maxWidth), model);
    for (HandGlyph& glyph : glyphs) glyph.controls = 1;
    LayoutTest::SetGlyphs(glyphs);
    LayoutTest::SetControls({{TypesetGenControlType::HALIGN, halign}});
    LayoutTest::SetState(n___overall_bidi, Int64(paragraph));
    LayoutTest::Layout(model, 7);
    std::vector<double> before;
    for (int32_t w = 0; w < LayoutTest::WordCount(); ++w)
        before.push_back(LayoutTest::GlyphReal(LayoutTest::Word(w, W::GLYPH_START).ToInt32(), G::X));
    LayoutTest::Stage(twl_Script___typeset_gen_8_position_glyphs, model);
    Laid laid{model, {}};
    for (int32_t w = 0; w < LayoutTest::WordCount(); ++w)
        laid.wordX.push_back(LayoutTest::GlyphReal(LayoutTest::Word(w, W::GLYPH_START).ToInt32(), G::X) -
                             before[size_t(w)]);
    return laid;
}

TEST_F(PositionGlyphs, LinesStartWhereTheirAlignmentPutsThem)
{
    const struct {
        const char* name;
        double width, maxWidth;
        int64_t halign, paragraph;
        double start;
    } cases[] = {
        {"centre, 101 wide", 101, -1, 1, B::L2R, -50},
        {"right, 80 wide", 80, -1, 2, B::L2R, -80},
        {"pin centre in 300", 101, 300, 4, B::L2R, 99},
        {"pin right in 300", 101, 300, 5, B::L2R, 199},
        {"left", 80, 300, 0, B::L2R, 0},
        {"left, right to left", 80, 300, 0, B::R2L, 220},
        {"pin left, right to left", 80, 300, 3, B::R2L, 220},
        {"outside the seven: as left", 80, 300, 9, B::L2R, 0},
        {"outside the seven, right to left", 80, 300, -1, B::R2L, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Laid laid = Place({Letter(c.width), End(c.paragraph)}, c.maxWidth, Int64(c.halign), c.paragraph);
        EXPECT_EQ(laid.wordX[0], c.start);
    }
}

// Under a line alignment outside the seven every line starts as a left one would, the first
// included.
TEST_F(PositionGlyphs, AnUnknownAlignmentPlacesEveryLineAsLeft)
{
    const Laid laid = Place({Letter(80), Newline(), Letter(50), End()}, 300, Real(7.5));
    EXPECT_EQ(laid.wordX, (std::vector<double>{0, 80, 0}));
    EXPECT_EQ(Number(laid.model, n___min_x), 0);
    EXPECT_EQ(Number(laid.model, n___max_x), 80);
}

TEST_F(PositionGlyphs, JustifiedLinesSpreadTheirWords)
{
    const Value justify = Int64(6);
    // Four words 270 wide in 300: gaps of 10; the text's last line as pin left.
    const std::vector<HandGlyph> four = {Letter(70), Hebrew(70), Letter(70), Hebrew(60), Letter(40), End()};
    EXPECT_EQ(Place(four, 300, justify).wordX, (std::vector<double>{0, 80, 160, 240, 0}));
    EXPECT_EQ(Place(four, 300, justify, B::R2L).wordX, (std::vector<double>{230, 150, 70, 0, 260}))
        << "right to left: the runs reversed; the last line ends at 300";
    // The last line of a page (not of the text) gets no gap; nor does a line of one word.
    const Laid paged = Place({Letter(70), Hebrew(70), PageBreak(), Letter(40), End()}, 300, justify);
    EXPECT_EQ(paged.wordX, (std::vector<double>{0, 70, 140, 0}));
    EXPECT_EQ(Place({Letter(250), Hebrew(100), End()}, 300, justify).wordX, (std::vector<double>{0, 0, 100}));
}

TEST_F(PositionGlyphs, ATrailingSpaceIsTakenOutOfACentredLine)
{
    const struct {
        const char* name;
        std::vector<HandGlyph> glyphs;
        int64_t halign;
        double start, spaceWidth;
    } cases[] = {
        {"centre: the visible text centred", {Letter(50), Space(10), Letter(60), End()}, 1, -25, 0},
        {"left: kept", {Letter(50), Space(10), Letter(60), End()}, 0, 0, 10},
        {"after another space: kept", {Letter(50), Space(10), Space(10), Letter(60), End()}, 1, -35, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Laid laid = Place(c.glyphs, 100, Int64(c.halign));
        EXPECT_EQ(laid.wordX[0], c.start);
        const int32_t space = int32_t(c.glyphs.size()) - 3;
        EXPECT_EQ(Word(space, W::WIDTH).ToReal(), c.spaceWidth);
        EXPECT_EQ(GlyphReal(space, G::WIDTH), c.spaceWidth);
        EXPECT_EQ(GlyphReal(space, G::SEPARATION), c.spaceWidth);
    }
}

TEST_F(PositionGlyphs, RunsAreLaidInDisplayOrder)
{
    const auto word = [](HandGlyph glyph) { return std::vector<HandGlyph>(3, glyph); };
    std::vector<HandGlyph> glyphs;
    for (const auto& part :
         {word(Letter()), {Space()}, word(Hebrew()), {Space()}, word(Hebrew()), {Space()}, word(Letter())})
        glyphs.insert(glyphs.end(), part.begin(), part.end());
    // abc(4) space(4) DEF(6) space(6) GHI(6) space(4) jkl(4): abc, space, GHI, space, DEF, space, jkl.
    std::vector<HandGlyph> ltr = glyphs;
    ltr.push_back(End());
    EXPECT_EQ(Place(ltr, -1, Int64(0), B::L2R, true).wordX, (std::vector<double>{0, 30, 80, 70, 40, 110, 120}));
    // abc(4) space(6) DEF(6) space(6) GHI(6) space(6) jkl(4), and the terminating word: the
    // terminating word, jkl, space, GHI, space, DEF, space, abc.
    std::vector<HandGlyph> rtl = glyphs;
    rtl.push_back(End(B::R2L));
    EXPECT_EQ(Place(rtl, -1, Int64(0), B::R2L, true).wordX, (std::vector<double>{120, 110, 80, 70, 40, 30, 0, 0}));
}

TEST_F(PositionGlyphs, GlyphsAreCentredInTheirLineAndTaggedWithIt)
{
    const Value left = Int64(0);
    // A line at y 40 of height 30: glyphs 20 and 30 high move down 45 and 40.
    Place({{97, B::L2R, 10, 40}, Newline(40), {97, B::L2R, 10, 20}, {97, B::L2R, 10, 30}, End()}, -1, left);
    EXPECT_EQ(GlyphReal(2, G::Y), 45);
    EXPECT_EQ(GlyphReal(3, G::Y), 40);
    // Reveal index 7 on the page's third line.
    Place({Letter(), Letter(), Newline(), Letter(), Letter(), Newline(), Letter(), Letter(), End()}, -1, left);
    EXPECT_EQ(GlyphReal(7, G::CHARACTER_INDEX), 7002);
    EXPECT_EQ(GlyphReal(0, G::CHARACTER_INDEX), 0);
    // A page of one centred line 100 wide.
    const Laid centred = Place({Letter(100), End()}, -1, Int64(1));
    EXPECT_EQ(Number(centred.model, n___min_x), -50);
    EXPECT_EQ(Number(centred.model, n___max_x), 50);
    EXPECT_EQ(Number(centred.model, n___width), 101);
    EXPECT_EQ(Number(Page(centred.model, 0), n___min_x), -50);
    EXPECT_EQ(Number(Page(centred.model, 0), n___max_x), 50);
}

// The temp table keeps the size of the longest text laid out before; a short text's positioning
// writes none of it (the centring's offsets are made a row at a time), so it never pays for the
// long text: a cell past the short text's rows keeps its value, and the table its rows.
TEST_F(PositionGlyphs, AShortTextWritesNoneOfTheTempRowsALongOneLeft)
{
    GenTable& temp = Generator_Tables().temp;
    temp.Reserve(20000);
    for (int32_t row : {0, 3, 19999}) temp.SetNumber(row, 0, 7);
    const Laid laid = Place({Letter(), Letter(), Newline(), Letter(), End()}, -1, Int64(0));
    EXPECT_EQ(Number(laid.model, n___width), 21);
    EXPECT_EQ(temp.Width(), 20000);
    for (int32_t row : {0, 3, 19999}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(temp.Number(row, 0), 7);
    }
}

} // namespace
