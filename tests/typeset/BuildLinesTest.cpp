// Line building (stage 6) on glyph rows set by hand: the fit test, newline and page-break words,
// the alignment in force, line heights within their limits, the line-start offset, the trim of
// trailing whitespace; over-long words split between glyphs; and the fit-to-box scale search.

#include "LayoutTestSupport.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;

namespace {

using BuildLines = LayoutTest;
namespace B = TypesetBidi;

// A word of count letters of the advance.
std::vector<HandGlyph> Letters(int32_t count, double advance)
{
    return std::vector<HandGlyph>(size_t(count), HandGlyph{97, B::L2R, advance});
}
std::vector<HandGlyph> Join(std::initializer_list<std::vector<HandGlyph>> parts)
{
    std::vector<HandGlyph> glyphs;
    for (const auto& part : parts) glyphs.insert(glyphs.end(), part.begin(), part.end());
    return glyphs;
}

// The glyphs laid out by stages 4 to 6 in a box of the width and height (-1 none).
Value Lay(const std::vector<HandGlyph>& glyphs, double maxWidth, double maxHeight = -1, bool fit = false)
{
    const Value model = LayoutTest::NewModel();
    LayoutTest::Begin(LayoutTest::LayoutElement("", maxWidth, maxHeight, fit), model);
    LayoutTest::SetGlyphs(glyphs);
    LayoutTest::SetState(n___overall_bidi, Int64(B::L2R));
    LayoutTest::Layout(model, 6);
    return model;
}

struct LineCase {
    const char* name;
    double maxWidth;
    std::vector<HandGlyph> glyphs;
    // The line rows ("start-end width height halign starts_page").
    Lines lines;
    bool wrapped;
};

TEST_F(BuildLines, WordsFillLinesUpToTheMaxWidth)
{
    const LineCase cases[] = {
        {"a word ending exactly at the max width joins the line",
         100,
         {Letter(40), Space(20), Letter(40), End()},
         {"0-2 100 10 0 0"},
         false},
        {"one unit more wraps it",
         100,
         {Letter(40), Space(20), Letter(41), End()},
         {"0-1 60 10 0 0", "2-2 41 10 0 0"},
         true},
        {"a word as wide as the line fits an empty line", 100, {Letter(100), End()}, {"0-0 100 10 0 0"}, false},
        {"newline and page-break words end their lines; the line after a page break starts a page",
         -1,
         {Letter(), Newline(), Letter(), PageBreak(), Letter(), End()},
         {"0-1 10 10 0 0", "2-3 10 10 0 0", "4-4 10 10 0 1"},
         false},
        {"a text ending in a newline ends with the terminating word, its height clamped",
         -1,
         {Letter(), Newline(), End()},
         {"0-1 10 10 0 0", "2-2 0 2 0 0"},
         false},
        {"a trailing space past the max width stays on its line, trimmed to the max width",
         100,
         {Letter(90), Space(16), Letter(10), End()},
         {"0-1 100 10 0 0", "2-2 10 10 0 0"},
         true},
        {"a line ending in a space that fits is left alone",
         100,
         {Letter(80), Space(16), Newline(), Letter(10), End()},
         {"0-2 96 10 0 0", "3-3 10 10 0 0"},
         false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = Lay(c.glyphs, c.maxWidth);
        EXPECT_EQ(LineRows(LineCount()), c.lines);
        EXPECT_EQ(bool(Get(model, n___wrapped)), c.wrapped);
        EXPECT_EQ(Number(model, n___fit_scale), 1) << "one pass, the scale untouched";
    }
    // The trimmed space: its word and its glyph lose the 6 past the line.
    Lay({Letter(90), Space(16), Letter(10), End()}, 100);
    EXPECT_EQ(Word(1, W::WIDTH).ToReal(), 10);
    EXPECT_EQ(GlyphReal(1, G::WIDTH), 10);
    EXPECT_EQ(GlyphReal(1, G::SEPARATION), 10);
}

TEST_F(BuildLines, LinesTakeTheAlignmentInForceWhereTheyBegin)
{
    const Value model = NewModel();
    struct AlignCase {
        const char* name;
        double maxWidth;
        std::vector<HandGlyph> glyphs;
        std::vector<std::pair<int64_t, Value>> controls;
        Lines lines;
        bool left, center, right;
    };
    const HandGlyph afterControl{97, B::L2R, 60, 10, 0, 1};
    const AlignCase cases[] = {
        {"after a newline: the alignment of the newline word; the next word's control comes later",
         -1,
         {Letter(), Newline(), {97, B::L2R, 10, 10, 0, 1}, End(B::L2R)},
         {{TypesetGenControlType::HALIGN, Int64(2)}},
         {"0-1 10 10 0 0", "2-2 10 10 0 0"},
         true,
         false,
         true},
        {"after wrapping: the alignment of the word that begins the line",
         100,
         {Letter(60), Space(10), afterControl, End()},
         {{TypesetGenControlType::HALIGN, Int64(1)}},
         {"0-1 70 10 0 0", "2-2 60 10 1 0"},
         true,
         true,
         false},
        {"pin left is stored and sets no flag",
         -1,
         {Letter(), End()},
         {{TypesetGenControlType::COLOUR, Real(255)}, {TypesetGenControlType::HALIGN, Int64(3)}},
         {"0-0 10 10 3 0"},
         false,
         false,
         false},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(LayoutElement("", c.maxWidth), model);
        std::vector<HandGlyph> glyphs = c.glyphs;
        if (c.controls.size() == 2) glyphs[0].controls = 2;
        SetGlyphs(glyphs);
        SetControls(c.controls);
        SetState(n___overall_bidi, Int64(B::L2R));
        Layout(model, 6);
        EXPECT_EQ(LineRows(LineCount()), c.lines);
        EXPECT_EQ(bool(Get(State(), n___uses_halign_left)), c.left);
        EXPECT_EQ(bool(Get(State(), n___uses_halign_center)), c.center);
        EXPECT_EQ(bool(Get(State(), n___uses_halign_right)), c.right);
    }
}

// Where keeping the raw height's parity would leave the limits, the limit itself: minimum and
// maximum 10 keep a raw 7 at 10, not 11.
TEST_F(BuildLines, LineHeightsStayWithinTheLimitsKeepingTheirParity)
{
    const Value model = NewModel();
    const struct {
        double min, max, raw, height;
    } cases[] = {
        {10, 15, 7, 11},  {10, 15, 8, 10},   {10, 15, 12, 12}, {10, 15, 20, 14},
        {10, 15, 21, 15}, {10, 15, 7.5, 11}, {10, 10, 7, 10},  {10, 10, 13, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << ", max " << c.max << ", raw " << c.raw);
        const Value element = LayoutElement("");
        Set(element, n___line_height_min, Real(c.min));
        Set(element, n___line_height_max, Real(c.max));
        Begin(element, model);
        SetGlyphs({{97, B::L2R, 10, c.raw}, End()});
        Layout(model, 6);
        EXPECT_EQ(Line(0, L::HEIGHT).ToReal(), c.height);
    }
}

TEST_F(BuildLines, ALeftToRightLineStartMovesRightByItsOverhang)
{
    const struct {
        const char* name;
        HandGlyph first;
        double x, width;
    } cases[] = {
        {"overhang 2", {97, B::L2R, 10, 10, 2}, 2, 22},
        {"overhang 0", {97, B::L2R, 10, 10, 0}, 0, 20},
        {"overhang -1", {97, B::L2R, 10, 10, -1}, 0, 20},
        {"a right-to-left word", {1488, B::R2L, 10, 10, 2}, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandGlyph second = c.first;
        second.overhang = 0;
        const Value model = Lay({c.first, second, End(c.first.bidi)}, -1);
        EXPECT_EQ(GlyphReal(0, G::X), c.x);
        EXPECT_EQ(Word(0, W::WIDTH).ToReal(), c.width);
    }
}

TEST_F(BuildLines, AWordWiderThanALineIsSplitBetweenGlyphs)
{
    struct SplitCase {
        const char* name;
        std::vector<HandGlyph> glyphs;
        Lines words;
        Lines lines;
        std::vector<double> x; // of the split word's glyphs
        int32_t firstSplitGlyph;
    };
    // The second piece's first glyph reaches left: a line begun at a cut takes no offset.
    std::vector<HandGlyph> tens = Letters(10, 15);
    tens[2].overhang = 3;
    const SplitCase cases[] = {
        {"after 60 of the line: pieces of 30, 90 and 30; the words after it move down",
         Join({{Letter(50), Space(10)}, tens, {Space(10), Letter(10), End()}}),
         {"4 4 0-0 50 10", "0 0 1-1 10 10", "4 4 2-3 30 10", "4 4 4-9 90 10", "4 4 10-11 30 10", "0 0 12-12 10 10",
          "4 4 13-14 10 10", "1 1 15-15 0 0"},
         {"0-2 90 10 0 0", "3-3 90 10 0 0", "4-6 50 10 0 0"},
         {0, 15, 0, 15, 30, 45, 60, 75, 0, 15},
         2},
        {"after 90 of the line: the line ends before the word",
         Join({{Letter(80), Space(10)}, Letters(10, 15), {End()}}),
         {"4 4 0-0 80 10", "0 0 1-1 10 10", "4 4 2-7 90 10", "4 4 8-12 60 10", "1 1 13-13 0 0"},
         {"0-1 90 10 0 0", "2-2 90 10 0 0", "3-3 60 10 0 0"},
         {0, 15, 30, 45, 60, 75, 0, 15, 30, 45},
         2},
        {"advances of 25: three a line, never reaching the max width",
         Join({Letters(8, 25), {End()}}),
         {"4 4 0-2 75 10", "4 4 3-5 75 10", "4 4 6-8 50 10", "1 1 9-9 0 0"},
         {"0-0 75 10 0 0", "1-1 75 10 0 0", "2-2 50 10 0 0"},
         {0, 25, 50, 0, 25, 50, 0, 25},
         0},
        {"a glyph wider than a line is a piece of its own",
         {Letter(10), Letter(150), Letter(10), End()},
         {"4 4 0-0 10 10", "4 4 1-1 150 10", "4 4 2-3 10 10", "1 1 4-4 0 0"},
         {"0-0 10 10 0 0", "1-1 150 10 0 0", "2-2 10 10 0 0"},
         {0, 0, 0},
         0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = Lay(c.glyphs, 100);
        EXPECT_EQ(Words(WordCount() + 1), c.words);
        EXPECT_EQ(LineRows(LineCount()), c.lines);
        EXPECT_TRUE(bool(Get(model, n___wrapped)));
        std::vector<double> x;
        for (size_t g = 0; g < c.x.size(); ++g) x.push_back(GlyphReal(c.firstSplitGlyph + int32_t(g), G::X));
        EXPECT_EQ(x, c.x);
    }
}

// The words after a split pass through the temp grid, which grows past its 1,000 rows.
TEST_F(BuildLines, ASplitKeepsMoreThanAThousandWordsAfterIt)
{
    std::vector<HandGlyph> glyphs = Letters(10, 15);
    for (int32_t i = 0; i < 1200; ++i) {
        glyphs.push_back(Space(1));
        glyphs.push_back(Letter(1));
    }
    glyphs.push_back(End());
    Lay(glyphs, 100);
    ASSERT_EQ(WordCount(), 2 + 2400);
    EXPECT_EQ(Words(2), (Lines{"4 4 0-5 90 10", "4 4 6-9 60 10"}));
    int32_t misplaced = 0;
    for (int32_t word = 2; word < WordCount(); ++word) {
        const int32_t glyph = 10 + (word - 2);
        if (Word(word, W::GLYPH_START).ToInt32() != glyph || Word(word, W::BIDI_RAW).ToInt32() != ((word % 2) ? 4 : 0))
            ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(Words(WordCount() + 1).back(), "1 1 2411-2411 0 0");
}

// The cells the region operations of a build touch (each rectangle's rows times columns), counted
// on the way to the runtime's own built-ins.
int64_t g_regionCells = 0;
BuiltinFunction g_setGridRegion = nullptr;
BuiltinFunction g_addRegion = nullptr;

int64_t RectangleCells(RValue* args, int first)
{
    const auto side = [&](int a, int b) {
        return std::abs(RValue_ToInt32(&args[first + b]) - RValue_ToInt32(&args[first + a])) + 1;
    };
    return int64_t(side(0, 2)) * side(1, 3);
}
TWL_BUILTIN(Count_ds_grid_set_grid_region)
{
    g_regionCells += RectangleCells(args, 2);
    g_setGridRegion(result, self, other, argc, args);
}
TWL_BUILTIN(Count_ds_grid_add_region)
{
    g_regionCells += RectangleCells(args, 1);
    g_addRegion(result, self, other, argc, args);
}

// The counting built-ins in place for a scope.
struct RegionCounting {
    RegionCounting()
    {
        g_setGridRegion = Builtin("ds_grid_set_grid_region");
        g_addRegion = Builtin("ds_grid_add_region");
        Function_Replace("ds_grid_set_grid_region", Count_ds_grid_set_grid_region);
        Function_Replace("ds_grid_add_region", Count_ds_grid_add_region);
    }
    ~RegionCounting()
    {
        Function_Replace("ds_grid_set_grid_region", g_setGridRegion);
        Function_Replace("ds_grid_add_region", g_addRegion);
    }
    static BuiltinFunction Builtin(const char* name)
    {
        FunctionEntry* entry = nullptr;
        return Code_Function_GetEntry(Function_FindBuiltin(name), &entry) ? entry->function : nullptr;
    }
};

// At width 0 every word is split to a glyph a line. The words after a split stay in the temp grid
// until they are placed, and each piece's glyphs move once, so the cells moved grow with the
// glyphs; copying every following word back after each split and moving every later glyph of a
// word at each cut grew with their square.
TEST_F(BuildLines, SplittingAtWidthZeroMovesCellsInProportionToTheGlyphs)
{
    std::vector<HandGlyph> manyWords, oneWord = Letters(2000, 7);
    for (int32_t i = 0; i < 1000; ++i) {
        manyWords.push_back(Letter(7));
        manyWords.push_back(Space(3));
    }
    manyWords.push_back(End());
    oneWord.push_back(End());
    const struct {
        const char* name;
        const std::vector<HandGlyph>& glyphs;
        int32_t lines; // a glyph a line, and the line the terminal row begins
    } cases[] = {
        {"a thousand words", manyWords, 2001},
        {"one word of 2,000 letters", oneWord, 2001},
    };
    const RegionCounting counting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_regionCells = 0;
        Lay(c.glyphs, 0);
        EXPECT_EQ(LineCount(), c.lines);
        EXPECT_LT(g_regionCells, 20 * int64_t(c.glyphs.size()));
    }
}

// The search halves the scale until the text fits, doubles it while it keeps fitting, bisects
// between the last fitting and failing scales, and from the sixth pass settles on the last fit.
TEST_F(BuildLines, TheFitSearchSettlesOnTheLastScaleThatFits)
{
    const struct {
        const char* name;
        double boxHeight, maxScale, scale;
    } cases[] = {
        {"fits at 1", 20, 1, 1},
        {"fits up to 3: 1, 2, 3", 40, 3, 3},
        {"fits up to 0.41: 1, 0.5, 0.25, 0.375, 0.4375, 0.40625", 4.1, 1, 0.40625},
        {"never fits: six halvings to 1/32, the seventh pass there", 0, 1, 0.03125},
        {"a page as tall as the box does not fit", 10.000005, 1, 0.96875},
        {"one just below it does", 10.001, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = NewModel();
        const Value element = LayoutElement("", 1000, c.boxHeight, true);
        Set(element, n___wrap_max_scale, Real(c.maxScale));
        Begin(element, model);
        SetGlyphs({Letter(50), End()});
        Layout(model, 6);
        EXPECT_EQ(Number(model, n___fit_scale), c.scale);
        EXPECT_EQ(LineCount(), 1);
    }
}

// Each pass takes back the line-start offsets of the pass before, so the layout the search
// settles on equals one pass at its scale.
TEST_F(BuildLines, TheFitSearchAppliesEachLineStartOffsetOnce)
{
    const std::vector<HandGlyph> glyphs = {{97, B::L2R, 50, 10, 2}, Space(10), {97, B::L2R, 50, 10, 2}, Space(10),
                                           {97, B::L2R, 50, 10, 2}, End()};
    const Value fitted = Lay(glyphs, 100, 15, true);
    const double scale = Number(fitted, n___fit_scale);
    ASSERT_LT(scale, 1);
    const std::vector<double> x = GlyphColumn(G::X, 6);
    const Lines words = Words(WordCount());
    const Lines lines = LineRows(LineCount());

    const Value model = NewModel();
    Set(model, n___fit_scale, Real(scale));
    Begin(LayoutElement("", 100, 15), model);
    SetGlyphs(glyphs);
    Layout(model, 6);
    EXPECT_EQ(GlyphColumn(G::X, 6), x);
    EXPECT_EQ(Words(WordCount()), words);
    EXPECT_EQ(LineRows(LineCount()), lines);
    EXPECT_EQ(Word(0, W::WIDTH).ToReal(), 52);
}

} // namespace
