// Page building (stage 7): lines grouped into pages by page breaks and the height limit, the
// lines' y within their page, the pages' sizes, vertical extents and reveal indices; and the one
// empty page of a build that laid out no line.

#include "LayoutTestSupport.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace L = TypesetGenLine;

namespace {

using BuildPages = LayoutTest;
namespace B = TypesetBidi;

HandGlyph Tall(double height)
{
    return {97, B::L2R, 10, height};
}

// The page texts and the line positions are checked apart: the texts show which lines a page took,
// and lineY shows where each line sits on it.
struct PageCase {
    const char* name;
    std::vector<HandGlyph> glyphs;
    double boxHeight;
    bool fit;
    // Each page as "lines a-b, glyphs c-d, characters n, size w x h, y min..max".
    Lines pages;
    // One y per line across the whole build, in line order. It starts again at 0 with each page,
    // so {0, 10, 0} is two lines on the first page and one on the second.
    std::vector<double> lineY;
};

// Joins a page's members into one string, so a failed comparison shows the whole page at once.
// Start and end are both inclusive. Whole numbers print without decimals and others with two,
// which is why a height of 35.5 is expected as "35.50".
std::string PageText(const Value& page)
{
    const auto text = [&](const Name& member) { return Get(page, member).ToText(); };
    return "lines " + text(n___line_start) + "-" + text(n___line_end) + ", glyphs " + text(n___glyph_start) + "-" +
           text(n___glyph_end) + ", characters " + text(n___character_count) + ", size " + text(n___width) + " x " +
           text(n___height) + ", y " + text(n___min_y) + ".." + text(n___max_y);
}

Lines PageTexts(const Value& model)
{
    Lines pages;
    for (int32_t p = 0; p < LayoutTest::Number(model, n___pages); ++p)
        pages.push_back(PageText(LayoutTest::Page(model, p)));
    return pages;
}

// Builds glyph rows up to page building and returns the model that holds the pages. The width of
// 1000 is far beyond the 10-unit letters, so lines end just where a case puts a newline or page
// break. A boxHeight of -1 sets no height limit. The alignment is a member of the model, while
// line spacing and paragraph direction are build state, set between Begin and Layout.
Value Paginate(const std::vector<HandGlyph>& glyphs, double boxHeight, bool fit = false, double valign = 0,
               double spacingAdd = 0, double spacingMultiply = 1)
{
    const Value model = LayoutTest::NewModel();
    Set(model, n___valign, Real(valign));
    LayoutTest::Begin(LayoutTest::LayoutElement("", 1000, boxHeight, fit), model);
    LayoutTest::SetState(n___line_spacing_add, Real(spacingAdd));
    LayoutTest::SetState(n___line_spacing_multiply, Real(spacingMultiply));
    LayoutTest::SetGlyphs(glyphs);
    LayoutTest::SetState(n___overall_bidi, Int64(B::L2R));
    LayoutTest::Layout(model, 7);
    return model;
}

TEST_F(BuildPages, LinesGoOnPagesByBreaksAndTheHeightLimit)
{
    // Three lines, each 10 high. The newline is the last glyph of its line and the end glyph
    // belongs to the last line, so the lines hold glyphs 0-1, 2-3 and 4-5.
    const std::vector<HandGlyph> three = {Letter(), Newline(), Letter(), Newline(), Letter(), End()};
    // A line stays when its bottom is below the limit by more than the tolerance. With limit 20
    // the second line would end at 10 + 10 = 20, so it moves on, and so does the third. A limit of
    // 20.000005 leaves a gap of 0.000005, inside the tolerance, with the same result. At 20.001
    // the second line stays and the third, ending at 30, moves. The 20-high line under limit 15
    // stays where it is, since moving it would leave an empty page before it.
    const PageCase cases[] = {
        {"a page break starts a page; reveal indices restart",
         {Letter(), Newline(), Letter(), PageBreak(), Letter(), End()},
         -1,
         false,
         {"lines 0-1, glyphs 0-3, characters 4, size 10 x 20, y 0..20",
          "lines 2-2, glyphs 4-5, characters 2, size 10 x 10, y 0..10"},
         {0, 10, 0}},
        {"fit-to-box: one page but for page breaks",
         {Letter(), Newline(), Letter(), PageBreak(), Letter(), End()},
         1000,
         true,
         {"lines 0-1, glyphs 0-3, characters 4, size 10 x 20, y 0..20",
          "lines 2-2, glyphs 4-5, characters 2, size 10 x 10, y 0..10"},
         {0, 10, 0}},
        {"a bottom exactly at the limit starts a page",
         three,
         20,
         false,
         {"lines 0-0, glyphs 0-1, characters 2, size 10 x 10, y 0..10",
          "lines 1-1, glyphs 2-3, characters 2, size 10 x 10, y 0..10",
          "lines 2-2, glyphs 4-5, characters 2, size 10 x 10, y 0..10"},
         {0, 0, 0}},
        {"so does one within 1e-5 of it",
         three,
         20.000005,
         false,
         {"lines 0-0, glyphs 0-1, characters 2, size 10 x 10, y 0..10",
          "lines 1-1, glyphs 2-3, characters 2, size 10 x 10, y 0..10",
          "lines 2-2, glyphs 4-5, characters 2, size 10 x 10, y 0..10"},
         {0, 0, 0}},
        {"one 0.001 below it stays",
         three,
         20.001,
         false,
         {"lines 0-1, glyphs 0-3, characters 4, size 10 x 20, y 0..20",
          "lines 2-2, glyphs 4-5, characters 2, size 10 x 10, y 0..10"},
         {0, 10, 0}},
        {"a first line taller than the limit keeps its page",
         {Tall(20), Newline(20), Letter(), End()},
         15,
         false,
         {"lines 0-0, glyphs 0-1, characters 2, size 10 x 20, y 0..20",
          "lines 1-1, glyphs 2-3, characters 2, size 10 x 10, y 0..10"},
         {0, 0}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = Paginate(c.glyphs, c.boxHeight, c.fit);
        EXPECT_EQ(PageTexts(model), c.pages);
        std::vector<double> y;
        // The line rows are read without naming a model: they belong to the latest build, so they
        // must be read before the next case runs.
        for (int32_t l = 0; l < LineCount(); ++l) y.push_back(Line(l, L::Y).ToReal());
        EXPECT_EQ(y, c.lineY);
    }
}

// A line takes its height times the factor plus the addition: 10 * 1.5 + 2 = 17, where adding
// first would give 18. The last line's spacing counts too, so two lines make 34. Alignment moves
// the page's y range but not the lines' own y, so secondY stays 17 in the first three cases. For
// the middle of 35.5, half is 17.75 and both ends drop the fraction, giving -17..17.
TEST_F(BuildPages, SpacingAndVerticalAlignmentShapeThePage)
{
    const std::vector<HandGlyph> two = {Letter(), Newline(), Letter(), End()};
    const struct {
        const char* name;
        // valign is 0 for top, 1 for middle and 2 for bottom.
        double valign, add, multiply;
        std::vector<HandGlyph> glyphs;
        std::string page;
        double secondY;
    } cases[] = {
        {"spacing 1.5 and 2: lines at 0 and 17, height 34", 0, 2, 1.5, two,
         "lines 0-1, glyphs 0-3, characters 4, size 10 x 34, y 0..34", 17},
        {"bottom", 2, 2, 1.5, two, "lines 0-1, glyphs 0-3, characters 4, size 10 x 34, y -34..0", 17},
        {"middle", 1, 2, 1.5, two, "lines 0-1, glyphs 0-3, characters 4, size 10 x 34, y -17..17", 17},
        {"middle of 35.5",
         1,
         0,
         1,
         {Tall(20), Newline(20), Tall(15.5), End()},
         "lines 0-1, glyphs 0-3, characters 4, size 10 x 35.50, y -17..17",
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = Paginate(c.glyphs, -1, false, c.valign, c.add, c.multiply);
        EXPECT_EQ(PageTexts(model), Lines{c.page});
        EXPECT_EQ(Line(1, L::Y).ToReal(), c.secondY);
    }
}

// The limit is compared in unscaled units: 20 / 0.5 = 40, and the three lines need 30. At scale 1
// the same glyphs and height make three pages.
TEST_F(BuildPages, AFitScaleOfAHalfDoublesTheLimit)
{
    const Value model = NewModel();
    // The scale has to be on the model before the layout runs, and Paginate makes its own model,
    // so this test spells out the steps.
    Set(model, n___fit_scale, Real(0.5));
    Begin(LayoutElement("", 1000, 20), model);
    SetGlyphs({Letter(), Newline(), Letter(), Newline(), Letter(), End()});
    Layout(model, 7);
    EXPECT_EQ(Number(model, n___pages), 1);
}

// A fit-to-box build whose every pass gave up on its first word has no line: one page without
// lines or glyphs, the model 0 wide, and glyph positioning skips the page.
TEST_F(BuildPages, ABuildWithoutLinesGetsOneEmptyPage)
{
    Paginate({Letter(77), End()}, -1); // an earlier build's line row 0, which nothing may read
    const Value model = NewModel();
    Begin(LayoutElement("", 10, 100, true), model);
    // One word 1000 wide for a box 10 wide. Even at the final scale of 0.03125 it still measures
    // 31.25, so no pass can place it.
    SetGlyphs({Letter(1000), End()});
    Layout(model, 8);
    EXPECT_EQ(LineCount(), 0);
    EXPECT_EQ(Number(model, n___fit_scale), 0.03125);
    // "0--1" reads as start 0, end -1: with inclusive ends, this is how an empty range is written,
    // and end - start + 1 gives the count of 0 checked below.
    EXPECT_EQ(PageTexts(model), Lines{"lines 0--1, glyphs 0--1, characters 0, size 0 x 0, y 0..0"});
    const Value page = Page(model, 0);
    EXPECT_EQ(Number(page, n___line_count), 0);
    EXPECT_EQ(Number(page, n___glyph_count), 0);
    EXPECT_EQ(Number(page, n___min_x), 0);
    EXPECT_EQ(Number(page, n___max_x), 0);
    // The model's own extents must be plain zeros as well, not leftovers from a search for a
    // minimum or maximum that met no line.
    for (const Name* member : {&n___width, &n___height, &n___min_x, &n___max_x, &n___min_y, &n___max_y})
        EXPECT_EQ(Number(model, *member), 0) << member->Text();
    EXPECT_EQ(GlyphReal(0, G::X), 0) << "no glyph placed";
}

} // namespace
