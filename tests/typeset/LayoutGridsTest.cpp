// The layout grids as the contract between the stages: an empty text, the rows a long text leaves
// grown, in-line sprite and surface rows through the stages, the quads vertex output takes from
// the final positions; and the line, stretch and temp grids growing past 1,000 rows with the text.

#include "LayoutTestSupport.h"
#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;

namespace {

using LayoutGrids = LayoutTest;
namespace B = TypesetBidi;

TEST_F(LayoutGrids, AnEmptyTextIsOneWordOfTheTerminatingRow)
{
    const Value model = Build(LayoutElement(""));
    EXPECT_EQ(GlyphCount(), 1);
    EXPECT_EQ(GlyphReal(0, G::UNICODE), 0);
    EXPECT_EQ(Words(2), (Lines{"4 4 0-0 0 0", "1 1 1-1 0 0"}));
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(Number(model, n___pages), 1);
    EXPECT_EQ(Number(Page(model, 0), n___character_count), 1);
}

TEST_F(LayoutGrids, ALongTextLeavesTheGridsGrownAndAShortOneReadsOnlyItsRows)
{
    std::string text;
    for (int32_t i = 0; i < 1000; ++i) text += "a ";
    Build(LayoutElement(text, 300));
    const double longX = GlyphReal(1500, G::X);
    const Value model = Build(LayoutElement("ab", 300));
    EXPECT_EQ(Generator_Tables().glyphs.Width(), 2002);
    EXPECT_EQ(Generator_Tables().words.Width(), 2002);
    EXPECT_EQ(GlyphReal(1500, G::X), longX) << "rows past the counts keep the long text's values";
    EXPECT_EQ(WordCount(), 1);
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(Number(Page(model, 0), n___glyph_end), 2);
}

TEST_F(LayoutGrids, SpriteAndSurfaceRowsAreSymbolsOfTheirLaidOutSize)
{
    const Value model = NewModel();
    Begin(LayoutElement(""), model);
    SetGlyphs({Letter(), {-1, B::SYMBOL, 16, 20}, {-2, B::SYMBOL, 30, 40}, End()});
    SetState(n___overall_bidi, Int64(B::L2R));
    Layout(model);
    EXPECT_EQ(Words(2), (Lines{"4 4 0-3 56 40", "1 1 4-4 0 0"}));
    EXPECT_EQ(GlyphColumn(G::X, 3), (std::vector<double>{0, 10, 26}));
    EXPECT_EQ(GlyphColumn(G::Y, 3), (std::vector<double>{15, 10, 0}));
    EXPECT_EQ(Line(0, L::HEIGHT).ToReal(), 40);
}

// What vertex output reads of the final positions: each glyph's quad, its x and y and those plus
// its quad's width and height (the vertex-position grid's row once).
TEST_F(LayoutGrids, TheVertexPositionRowIsTheGlyphsQuad)
{
    const Value model = NewModel();
    Begin(LayoutElement(""), model);
    SetGlyphs({{97, B::L2R, 8, 12}, End()});
    GenTable& glyphs = Generator_Tables().glyphs.Rows();
    glyphs.SetNumber(0, G::X, 10);
    glyphs.SetNumber(0, G::Y, 4);
    Layout(model);
    EXPECT_EQ(GlyphReal(0, G::X), 10);
    EXPECT_EQ(GlyphReal(0, G::Y), 4);
    std::vector<double> quad;
    for (int32_t corner = 0; corner < 4; ++corner) quad.push_back(GlyphQuadCorner(glyphs, 0, corner));
    EXPECT_EQ(quad, (std::vector<double>{10, 4, 18, 16}));
}

// The line grid grows past 1,000 lines; one line of 1,200 glyphs in 1,200 runs grows the stretch
// grid and the temp grid that centres the line's glyphs.
TEST_F(LayoutGrids, LinesRunsAndTheGlyphsOfALineGrowTheirGrids)
{
    const Value model = NewModel();
    Begin(LayoutElement(""), model);
    std::vector<HandGlyph> lines;
    for (int32_t i = 0; i < 1100; ++i) {
        lines.push_back(Letter());
        lines.push_back({10, B::NEWLINE, 0, 10});
    }
    lines.push_back(End());
    SetGlyphs(lines);
    SetState(n___overall_bidi, Int64(B::L2R));
    Layout(model);
    ASSERT_EQ(LineCount(), 1101);
    EXPECT_EQ(LineRows(1101).back(), "2200-2200 0 2 0 0");
    EXPECT_EQ(Line(1099, L::Y).ToReal(), 10990);
    EXPECT_EQ(GlyphReal(2198, G::Y), 10990);
    EXPECT_EQ(GlyphReal(2198, G::CHARACTER_INDEX), 2198 * 1000 + 1099);

    const Value second = NewModel();
    Begin(LayoutElement(""), second);
    std::vector<HandGlyph> runs;
    for (int32_t i = 0; i < 1200; ++i) runs.push_back(i % 2 ? Hebrew() : HandGlyph{97, B::L2R, 10, 6});
    runs.push_back(End());
    SetGlyphs(runs);
    SetState(n___overall_bidi, Int64(B::L2R));
    Layout(second);
    ASSERT_EQ(LineCount(), 1);
    int32_t misplaced = 0;
    for (int32_t g = 0; g < 1200; ++g)
        if (GlyphReal(g, G::X) != 10.0 * g || GlyphReal(g, G::Y) != (g % 2 ? 0 : 2)) ++misplaced;
    EXPECT_EQ(misplaced, 0);
}

} // namespace
