// The generator state and stage 1: the state's values after the reset, its control grid and the
// generator's tables, which grow with a text and keep their rows for the next; the model limits of an element's wrap size, padding, line heights and spacing, and the
// length table of its bezier curve.

#include "ParserTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using GeneratorState = ParserTest;
using ModelLimits = ParserTest;

// Checks the values the generator starts from, the tables it reuses between texts, and the stage
// that turns an element's settings into limits. All of it goes through one shared state: Build and
// Limits write to it, the reset takes its counts and limits back, and the cases read its members
// afterwards. A limits case therefore sets up an element first, then calls Prepare on it, then
// Limits, and only then reads the state.
TEST_F(GeneratorState, StartsAndResetsToItsTableOfValues)
{
    const Value state = State();
    EXPECT_TRUE(Run(twl_Script___typeset_get_generator_state) == state) << "one state for every caller";
    const struct {
        const Name* member;
        const char* value;
    } expected[] = {
        {&n___element, "undefined undefined"},
        {&n___glyph_count, "number 0"},
        {&n___control_count, "number 0"},
        {&n___word_count, "number 0"},
        {&n___line_count, "number 0"},
        {&n___line_height_min, "number 0"},
        {&n___line_height_max, "number 0"},
        {&n___line_spacing_add, "number 0"},
        {&n___line_spacing_multiply, "number 0"},
        {&n___model_max_width, "number 0"},
        {&n___model_max_height, "number 0"},
        {&n___overall_bidi, "int64 4"},
        {&n___uses_halign_left, "bool 0"},
        {&n___uses_halign_center, "bool 0"},
        {&n___uses_halign_right, "bool 0"},
        {&n___bezier_lengths_array, "undefined undefined"},
    };
    // Run twice, on the fresh state and again after a build and a reset, so both have to match the
    // same table. Comparing kind as well as text keeps int64 4 apart from number 4.
    const auto check = [&] {
        for (const auto& [member, value] : expected) {
            SCOPED_TRACE(member->Text());
            EXPECT_EQ(KindAndText(Get(state, *member)), value);
        }
    };
    check();
    // A build leaves counts and limits; the reset takes them back, and leaves the grid and tables.
    Build("ab");
    const Value grid = Get(state, n___control_grid);
    // Kept as a reference so that its address can be compared after the reset; a reset that made
    // new tables would throw away the rows already grown.
    GeneratorTables& tables = Generator_Tables();
    CallMember(state, n___Reset, GlobalObject);
    check();
    EXPECT_TRUE(Get(state, n___control_grid) == grid);
    EXPECT_EQ(&Generator_Tables(), &tables);

    EXPECT_EQ(GridWidth(n___control_grid), 1000);
    EXPECT_EQ(Run(typeset::f_ds_grid_height, grid).ToInt32(), 2);
    const struct {
        const char* table;
        int32_t width, columns;
    } widths[] = {{"glyph", tables.glyphs.Width(), tables.glyphs.Rows().Columns()},
                  {"word", tables.words.Width(), tables.words.Columns()},
                  {"line", tables.lines.Width(), tables.lines.Columns()},
                  {"stretch", tables.stretch.Width(), tables.stretch.Columns()},
                  {"temp", tables.temp.Width(), tables.temp.Columns()},
                  {"temp2", tables.temp2.Width(), tables.temp2.Rows().Columns()}};
    // These counts are matched to the list above by position, so a table added there needs its
    // count at the same place here.
    const int32_t columns[] = {23, 6, 7, 3, 6, 23};
    for (size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(widths[i].table);
        // The short text built earlier has not changed the width: 1000 is the size the tables
        // start with.
        EXPECT_EQ(widths[i].width, 1000);
        EXPECT_EQ(widths[i].columns, columns[i]);
    }
}

TEST_F(GeneratorState, GridsGrowForALongTextAndStayGrown)
{
    Build(std::string(1500, 'a'));
    // The 1500 letters give one glyph more than there are letters, 1501, and the tables below are
    // one wider again, 1502.
    EXPECT_EQ(GlyphCount(), 1501);
    Build("short");
    // Measured after the short text, so the width still comes from the long one. Shrinking to fit
    // would show here as a smaller number.
    EXPECT_EQ(Generator_Tables().glyphs.Width(), 1502);
    EXPECT_EQ(Generator_Tables().words.Width(), 1502);
    EXPECT_EQ(GridWidth(n___control_grid), 1000);
}

TEST_F(ModelLimits, TurnTheElementsSettingsIntoTheLimits)
{
    struct Case {
        const char* name;
        double wrapWidth, paddingL, paddingR;
        double lineMin, lineMax;
        Value spacing;
        const char* width;
        const char* lineHeights;
        const char* spacingPair;
    };
    // The width is wrap less both paddings: 200 - 10 - 15 = 175. A result below 0, such as 20 - 25
    // = -5, means no limit, while 25 - 25 = 0 stays 0. A negative minimum line height becomes 1
    // and a negative maximum infinite. A number as spacing is added with a factor of 0; a
    // percentage adds 0 and becomes the factor, so "150%" gives 1.50.
    const Case rows[] = {
        {"the initial settings", -1, 0, 0, -1, -1, "100%"_s, "number inf", "1 inf", "0 1"},
        {"wrap less padding", 200, 10, 15, 0, 40, Real(12), "number 175", "0 40", "12 0"},
        {"padding wider than the wrap", 20, 15, 10, -0.5, -1, "150%"_s, "number inf", "1 inf", "0 1.50"},
        {"wrap equal to the padding", 25, 15, 10, -1, -1, "100%"_s, "number 0", "1 inf", "0 1"},
        {"just below 0, within the epsilon", 24.999995, 15, 10, -1, -1, "100%"_s, "number -0.00", "1 inf", "0 1"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // A new element for each row, so no setting from the row before can carry over.
        const Value element = Element("");
        Set(element, n___wrap_max_width, Real(row.wrapWidth));
        Set(element, n___padding_l, Real(row.paddingL));
        Set(element, n___padding_r, Real(row.paddingR));
        Set(element, n___line_height_min, Real(row.lineMin));
        Set(element, n___line_height_max, Real(row.lineMax));
        Set(element, n___line_spacing, row.spacing);
        Prepare(element);
        Limits(Model());
        const Value state = State();
        EXPECT_EQ(KindAndText(Get(state, n___model_max_width)), row.width);
        EXPECT_EQ(KindAndText(Get(state, n___model_max_height)), "number inf");
        EXPECT_EQ(Get(state, n___line_height_min).ToText() + " " + Get(state, n___line_height_max).ToText(),
                  row.lineHeights);
        EXPECT_EQ(Get(state, n___line_spacing_add).ToText() + " " + Get(state, n___line_spacing_multiply).ToText(),
                  row.spacingPair);
        EXPECT_TRUE(Get(state, n___bezier_lengths_array).IsUndefined());
        EXPECT_EQ(NewLines(), Lines{});
    }
    // -0.000005 is kept as it is, not made infinite.
    const Value element = Element("");
    Set(element, n___wrap_max_width, Real(24.999995));
    Set(element, n___padding_l, Real(15));
    Set(element, n___padding_r, Real(10));
    Prepare(element);
    Limits(Model());
    // As text the value is only "-0.00", which would hide how small it is, so the number itself is
    // checked here.
    EXPECT_NEAR(Get(State(), n___model_max_width).ToReal(), -0.000005, 1e-12);
}

TEST_F(ModelLimits, ASpacingStringWithoutPercentStopsTheStage)
{
    // The number 12 is accepted as spacing, but the string "12" is not converted to it: a string
    // has to be a percentage.
    const Value element = Element("");
    Set(element, n___line_spacing, "12"_s);
    Prepare(element);
    const std::string text = "Could not parse line spacing \"12\"\nLine spacing must be number or percentage strings "
                             "e.g. \"200%\"";
    EXPECT_EQ(ErrorOf([&] { Limits(Model()); }), TypesetError(text));
    EXPECT_EQ(NewLines(), TypesetErrorLog(text));
}

TEST_F(ModelLimits, ACurveIsMeasuredAndBecomesTheWidth)
{
    const auto curve = [](std::vector<double> points) {
        // Six numbers make three points, x before y: two inner points and the end point. The
        // helper reads exactly six entries, so a shorter list would be read past its end.
        Value array = Run(f_array_create, Real(6), Real(0));
        for (int32_t i = 0; i < 6; ++i) array.SetAt(i, Real(points[size_t(i)]));
        return array;
    };
    // The straight curve to (300, 0): the parameter added up step by step ends just short of 1.
    Value element = Element("");
    // The inner points divide the line evenly, so equal steps of the parameter cover equal
    // lengths. The 20 entries span 19 steps, and 300 / 19 gives the 15.789 expected in entry 1.
    Set(element, n___bezier_array, curve({100, 0, 200, 0, 300, 0}));
    Prepare(element);
    Limits(Model());
    const Value lengths = Get(State(), n___bezier_lengths_array);
    ASSERT_EQ(Length(lengths), 20);
    EXPECT_EQ(lengths.At(0).ToReal(), 0);
    EXPECT_EQ(lengths.At(1).ToReal(), 15.789473684210526);
    // Compared exactly and without a tolerance, so even a change in the order of the additions
    // would show. The same last entry then becomes the model's width.
    EXPECT_EQ(lengths.At(19).ToReal(), 299.9999999999999);
    EXPECT_EQ(Get(State(), n___model_max_width).ToReal(), 299.9999999999999);
    EXPECT_EQ(NewLines(), Lines{}) << "no wrap width: no warning";

    // With a wrap width of 300 the width is replaced, and the warning says so.
    Set(element, n___wrap_max_width, Real(300));
    Prepare(element);
    Limits(Model());
    EXPECT_EQ(Get(State(), n___model_max_width).ToReal(), 299.9999999999999);
    // The length is logged with two decimals, so 299.9999999999999 reads as 300.00 and the warning
    // shows two widths that look equal.
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Maximum width (300) has been replaced with Bezier curve length "
                                             "(300.00). Use -1 as the maximum width to turn off this warning")});

    // A first inner point equal to the end point is no curve.
    element = Element("");
    Set(element, n___wrap_max_width, Real(120));
    // The first inner point and the end are both (10, 10). The second inner point lies elsewhere,
    // but that does not make it a curve.
    Set(element, n___bezier_array, curve({10, 10, 50, 0, 10, 10}));
    Prepare(element);
    Limits(Model());
    EXPECT_EQ(Get(State(), n___model_max_width).ToReal(), 120);
    // The state is shared and held the table of the curve before, so this also shows that old
    // lengths do not survive into an element without a curve.
    EXPECT_TRUE(Get(State(), n___bezier_lengths_array).IsUndefined());
}

} // namespace
