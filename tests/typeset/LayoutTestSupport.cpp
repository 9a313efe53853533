/*
 * Runs the text generator's layout stages one at a time and reads back the rows they leave, so a
 * test can stop after a chosen stage or feed it rows made by hand. Begin resets the generator
 * state for an element; the earlier stages, or SetGlyphs and SetControls in their place, then
 * supply the glyph and control rows, and Layout calls the later stages with the model as self.
 * State and tables are shared across calls, so the order matters and old rows stay until something
 * overwrites them.
 */
#include "LayoutTestSupport.h"

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;

namespace {

int32_t GridOf(const Name& grid)
{
    return Get(ParserTest::State(), grid).ToInt32();
}

std::string TextOf(const Value& value)
{
    return value.ToText();
}

} // namespace

Value LayoutTest::NewModel()
{
    return Run(twl_Script_layout_fixture_model);
}

Value LayoutTest::LayoutElement(const std::string& text, double maxWidth, double maxHeight, bool fit, bool perChar)
{
    const Value element = Element(text);
    // Both members take the same arguments, so fit only picks which one is called. The call
    // changes the element in place and its result is dropped.
    CallMember(element, fit ? typeset::n_fit_to_box : typeset::n_wrap, GlobalObject, Real(maxWidth), Real(maxHeight),
               Bool(perChar));
    return element;
}

void LayoutTest::Begin(const Value& element, const Value& model)
{
    Prepare(element);
    Limits(model);
}

void LayoutTest::Stage(CompiledFunction stage, const Value& model)
{
    Call(stage, model.Raw()->AsObject(), GlobalObject);
}

void LayoutTest::Layout(const Value& model, int lastStage)
{
    // Stage n sits at index n - 4, so lastStage 6 runs build_words, finalize_bidi and build_lines.
    // A lastStage below 4 runs nothing; it must not exceed 8, the last entry.
    const CompiledFunction stages[] = {twl_Script___typeset_gen_4_build_words, twl_Script___typeset_gen_5_finalize_bidi,
                                       twl_Script___typeset_gen_6_build_lines, twl_Script___typeset_gen_7_build_pages,
                                       twl_Script___typeset_gen_8_position_glyphs};
    for (int stage = 4; stage <= lastStage; ++stage) Stage(stages[stage - 4], model);
}

Value LayoutTest::Build(const Value& element)
{
    return Run(twl_Script_layout_fixture_build, element);
}

void LayoutTest::SetGlyphs(const std::vector<HandGlyph>& glyphs)
{
    GeneratorTables& tables = Generator_Tables();
    tables.glyphs.Reserve(int32_t(glyphs.size()) + 2);
    tables.words.Reserve(int32_t(glyphs.size()) + 2);
    for (int32_t row = 0; row < int32_t(glyphs.size()); ++row) {
        const HandGlyph& g = glyphs[size_t(row)];
        // Columns not named here keep what an earlier run wrote to the row. The advance goes to
        // two columns and so does the height: Letter(12) is 12 wide with a separation of 12, both
        // heights being the default 10.
        const std::pair<int32_t, Value> cells[] = {
            {G::UNICODE, Real(g.code)},
            {G::BIDI, Int64(g.bidi)},
            {G::X, Real(0)},
            {G::Y, Real(0)},
            {G::WIDTH, Real(g.advance)},
            {G::HEIGHT, Real(g.height)},
            {G::FONT_HEIGHT, Real(g.height)},
            {G::SEPARATION, Real(g.advance)},
            {G::LEFT_OFFSET, Real(g.overhang)},
            {G::CONTROL_COUNT, Real(g.controls)},
            {G::CHARACTER_INDEX, Real(0)},
        };
        for (const auto& [column, value] : cells) tables.glyphs.Rows().Set(row, column, value);
    }
    // Rows past n are left over from earlier runs, so the count has to be set along with the rows.
    SetState(n___glyph_count, Real(double(glyphs.size())));
}

void LayoutTest::SetControls(const std::vector<std::pair<int64_t, Value>>& controls)
{
    const int32_t id = GridOf(n___control_grid);
    for (int32_t row = 0; row < int32_t(controls.size()); ++row) {
        // Controls live in a grid reached by the id kept in the state, unlike the glyph rows,
        // which go into the generator's own tables.
        DsGridSet_Fast(id, row, TypesetGenControl::TYPE, Int64(controls[size_t(row)].first));
        DsGridSet_Fast(id, row, TypesetGenControl::DATA, controls[size_t(row)].second);
    }
    SetState(n___control_count, Real(double(controls.size())));
}

void LayoutTest::SetState(const Name& member, const Value& value)
{
    Set(State(), member, value);
}

int32_t LayoutTest::WordCount()
{
    return Get(State(), n___word_count).ToInt32();
}

int32_t LayoutTest::LineCount()
{
    return Get(State(), n___line_count).ToInt32();
}

Value LayoutTest::Word(int32_t row, int32_t column)
{
    return Generator_Tables().words.Get(row, column);
}

Value LayoutTest::Line(int32_t row, int32_t column)
{
    return Generator_Tables().lines.Get(row, column);
}

Lines LayoutTest::Words(int32_t count)
{
    Lines rows;
    // The count comes from the caller, not from the state, so a row past the last word can still
    // hold text from an earlier run.
    for (int32_t row = 0; row < count; ++row)
        rows.push_back(TextOf(Word(row, W::BIDI_RAW)) + " " + TextOf(Word(row, W::BIDI)) + " " +
                       TextOf(Word(row, W::GLYPH_START)) + "-" + TextOf(Word(row, W::GLYPH_END)) + " " +
                       TextOf(Word(row, W::WIDTH)) + " " + TextOf(Word(row, W::HEIGHT)));
    return rows;
}

Lines LayoutTest::LineRows(int32_t count)
{
    Lines rows;
    for (int32_t row = 0; row < count; ++row)
        rows.push_back(TextOf(Line(row, L::WORD_START)) + "-" + TextOf(Line(row, L::WORD_END)) + " " +
                       TextOf(Line(row, L::WIDTH)) + " " + TextOf(Line(row, L::HEIGHT)) + " " +
                       TextOf(Line(row, L::HALIGN)) + " " + TextOf(Line(row, L::STARTS_PAGE)));
    return rows;
}

std::vector<double> LayoutTest::GlyphColumn(int32_t column, int32_t count)
{
    std::vector<double> values;
    for (int32_t row = 0; row < count; ++row) values.push_back(GlyphReal(row, column));
    return values;
}

Value LayoutTest::Page(const Value& model, int32_t index)
{
    return Get(model, n___pages_array).At(index);
}
