#pragma once
// What the layout stages (words, bidirectional order, lines, pages, glyph positions) share: the
// columns of the word, line and stretch grids, the element's, model's and page's members they read
// and write, and the fetch of the generator state into a stage's static.
//
// Invariants between the stages (beyond the generator's own):
// - Words tile the glyph rows in order; the word grid holds one terminal row past the last word,
//   starting and ending at the glyph count. Lines tile the words, pages tile the lines.
// - Every row a stage writes lies inside its grid: the stage reserves it first through the
//   generator's grid-growth routine, so the line, stretch and temp grids grow with the text.
// - A glyph's x is relative to its word's left edge from word building until glyph positioning
//   adds the word's placed x; stage 6 adds a line-start offset once per build.

#include "typeset/GeneratorInternal.h"

namespace typeset {

// The element's wrapping settings the stages read.
TWL_NAME(__wrap_per_char);
TWL_NAME(__wrap_no_pages);
TWL_NAME(__wrap_max_scale);

// The model's members the stages read and write, and its page maker.
TWL_NAME(__fit_scale);
TWL_NAME(__wrapped);
TWL_NAME(__width);
TWL_NAME(__min_x);
TWL_NAME(__min_y);
TWL_NAME(__max_x);
TWL_NAME(__max_y);
TWL_NAME(__pages);
TWL_NAME(__pages_array);
TWL_NAME(__new_page);

// A page's members the stages write (__line_count, __glyph_count, __width and __height are shared
// with the generator state and the font record).
TWL_NAME(__line_start);
TWL_NAME(__line_end);
TWL_NAME(__glyph_start);
TWL_NAME(__glyph_end);
TWL_NAME(__character_count);

// The layout stages' globals, in the order their files bind them.
TWL_NAME(__typeset_gen_4_build_words);
TWL_NAME(__typeset_gen_5_finalize_bidi);
TWL_NAME(__typeset_gen_6_build_lines);
TWL_NAME(__typeset_gen_7_build_pages);
TWL_NAME(__typeset_gen_8_position_glyphs);

TWL_FUNCTION(abs);
TWL_FUNCTION(ds_grid_add_grid_region);
TWL_FUNCTION(ds_grid_clear);
TWL_FUNCTION(ds_grid_get_max);

// __TYPESET_GEN_WORD: the columns of a word row.
namespace TypesetGenWord {
constexpr int32_t BIDI_RAW = 0;
constexpr int32_t BIDI = 1;
constexpr int32_t GLYPH_START = 2;
constexpr int32_t GLYPH_END = 3;
constexpr int32_t WIDTH = 4;
constexpr int32_t HEIGHT = 5;
constexpr int32_t COUNT = 6;
} // namespace TypesetGenWord

// __TYPESET_GEN_LINE: the columns of a line row.
namespace TypesetGenLine {
constexpr int32_t Y = 0;
constexpr int32_t WORD_START = 1;
constexpr int32_t WORD_END = 2;
constexpr int32_t WIDTH = 3;
constexpr int32_t HEIGHT = 4;
constexpr int32_t HALIGN = 5;
constexpr int32_t STARTS_PAGE = 6;
constexpr int32_t COUNT = 7;
} // namespace TypesetGenLine

// __TYPESET_GEN_STRETCH: the columns of a run of one direction class within a line.
namespace TypesetGenStretch {
constexpr int32_t WORD_START = 0;
constexpr int32_t WORD_END = 1;
constexpr int32_t BIDI = 2;
constexpr int32_t COUNT = 3;
} // namespace TypesetGenStretch

// The horizontal alignments a line holds (fa_left ... fa_justify).
namespace TypesetHalign {
constexpr int64_t LEFT = 0;
constexpr int64_t CENTER = 1;
constexpr int64_t RIGHT = 2;
constexpr int64_t PIN_LEFT = 3;
constexpr int64_t PIN_CENTRE = 4;
constexpr int64_t PIN_RIGHT = 5;
constexpr int64_t JUSTIFY = 6;
} // namespace TypesetHalign

// Direction classes as the stages compare them, from the cells that hold them: two int64 cells (as
// fonts and the parser store classes) as whole numbers, anything else through the values with the
// runtime's comparison, as the grids' values were compared. The answers are twl::Compare's.
inline int LayoutClass_Compare(double a, double b)
{
    int64_t x, y;
    if (GenCell::Int64Of(a, &x) && GenCell::Int64Of(b, &y)) return x < y ? -1 : x > y ? 1 : 0;
    return twl::Compare(GenCell::ValueOf(a), GenCell::ValueOf(b));
}
inline int LayoutClass_CompareTo(double cell, int64_t code)
{
    int64_t x;
    if (GenCell::Int64Of(cell, &x)) return x < code ? -1 : x > code ? 1 : 0;
    return twl::Compare(GenCell::ValueOf(cell), twl::Int64(code));
}
// The cell's class as a number of the table, -1 for any other value.
inline int32_t LayoutClass_Code(double cell)
{
    int64_t x;
    if (GenCell::Int64Of(cell, &x)) return x >= 0 && x <= TypesetBidi::R2L_ARABIC ? int32_t(x) : -1;
    for (int32_t code = 0; code <= int32_t(TypesetBidi::R2L_ARABIC); ++code)
        if (LayoutClass_CompareTo(cell, code) == 0) return code;
    return -1;
}

// The most pages a model holds: a text that needs more is refused with the library's error (every
// page is a struct of its own, a kilobyte or so, so a text of a page a glyph would cost a
// kilobyte a character). The lines of one page have no such bound.
constexpr int64_t kModelPageLimit = int64_t(1) << 17;
inline const twl::Value& kTooManyPages = "The text needs more than "_s;
inline const twl::Value& kPagesHeld = " pages, the most a model holds"_s;

// The runtime's infinity, which the stages start their bounds from.
constexpr double kLayoutInfinity = __builtin_huge_val();

// static _generator_state = __typeset_get_generator_state(): the stage's first line, run on its
// first call; the state on every call.
inline twl::Value LayoutStage_GeneratorState(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const twl::Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        twl::Set(statics, n__generator_state, twl::Call(twl_Script___typeset_get_generator_state, self, other));
    }
    return twl::Get(statics, n__generator_state);
}

// A grid's id, as the direct grid entries take it.
inline int32_t LayoutGridId(const twl::Value& state, const twl::Name& grid)
{
    return twl::Get(state, grid).ToInt32();
}

} // namespace typeset
