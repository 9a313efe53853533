// Generator stage 7 (__typeset_gen_7_build_pages): the lines grouped into pages. A page takes
// consecutive lines until a line starts a page after a page break or would reach the height limit;
// each page records its lines, glyphs, size and vertical extent, each line its y within its page,
// and the reveal indices restart at 0 on every page.

#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;

namespace {

struct PageBuild {
    PTObjectBase* self;
    PTObjectBase* other;
    GenTable& glyphs;
    GenTable& words;
    GenTable& lines;
    Value valign;
    Value page;
    int32_t firstLine = 0;
    Value y = Real(0);

    Value Line(int32_t row, int32_t column) const { return lines.Get(row, column); }
    Value WordOfLine(int32_t line, int32_t lineColumn, int32_t wordColumn) const
    {
        return words.Get(Line(line, lineColumn).ToInt32(), wordColumn);
    }

    void Open(int32_t line)
    {
        page = CallMember(Object(self), n___new_page, self);
        Set(page, n___line_start, Real(line));
        Set(page, n___glyph_start, WordOfLine(line, L::WORD_START, W::GLYPH_START));
        firstLine = line;
    }

    void Close(int32_t last)
    {
        Set(page, n___line_end, Real(last));
        Set(page, n___line_count, Real(1 + last) - Get(page, n___line_start));
        const Value glyphStart = Get(page, n___glyph_start);
        const Value glyphEnd = WordOfLine(last, L::WORD_END, W::GLYPH_END);
        Set(page, n___glyph_end, glyphEnd);
        Set(page, n___glyph_count, Real(1) + glyphEnd - glyphStart);
        Set(page, n___width, Real(lines.MaxOf(firstLine, last, L::WIDTH)));
        Set(page, n___height, y);
        if (valign == Real(1)) {
            const Value half = Div(y, 2);
            Set(page, n___min_y, Real(0) - half);
            Set(page, n___max_y, half);
        } else if (valign == Real(2)) {
            Set(page, n___min_y, Real(0) - y);
            Set(page, n___max_y, Real(0));
        } else {
            Set(page, n___min_y, Real(0));
            Set(page, n___max_y, y);
        }
        const int32_t start = glyphStart.ToInt32();
        const int32_t end = glyphEnd.ToInt32();
        const Value first = glyphs.Get(start, G::CHARACTER_INDEX);
        glyphs.AddRegion(glyphStart.ToInt32(), glyphEnd.ToInt32(), G::CHARACTER_INDEX, (Real(0) - first).ToReal());
        Set(page, n___character_count, Real(1) + glyphs.Get(end, G::CHARACTER_INDEX));
    }

    // A build whose line building laid out no line (a fit-to-box pass that gave up on its first
    // word) gets one page without lines or glyphs, which the later stages skip.
    void Empty()
    {
        page = CallMember(Object(self), n___new_page, self);
        Set(page, n___line_start, Real(0));
        Set(page, n___line_end, Real(-1));
        Set(page, n___line_count, Real(0));
        Set(page, n___glyph_start, Real(0));
        Set(page, n___glyph_end, Real(-1));
        Set(page, n___glyph_count, Real(0));
        for (const Name* size : {&n___width, &n___height, &n___min_y, &n___max_y, &n___character_count})
            Set(page, *size, Real(0));
    }
};

} // namespace

//  1 function __typeset_gen_7_build_pages() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { (the glyph, word and line grids, __element, __model_max_height,
//            __line_count, the line spacing) }
//  4     var _max_height = _element.__wrap_no_pages ? infinity : (_model_max_height / __fit_scale);
//  5     var _page_data = __new_page(); (its first line 0 and first glyph)
//  6     var _page_first_line = 0, _line_y = 0;
//  7     var _i = 0;
//  8     repeat(_line_count) {
//  9         var _line_height = _line_grid[# _i, __TYPESET_GEN_LINE.HEIGHT];
//            var _starts_page = _line_grid[# _i, __TYPESET_GEN_LINE.STARTS_PAGE];
// 10         if (!_starts_page && ((_line_y + _line_height < _max_height) || (_i == _page_first_line))) {
//                _line_grid[# _i, __TYPESET_GEN_LINE.Y] = _line_y;
//                _line_y += _line_height*_line_spacing_multiply + _line_spacing_add;
// 11         } else {
//                (close the page at line _i-1; open a page at line _i)
//                _line_grid[# _i, __TYPESET_GEN_LINE.Y] = 0;
//                _line_y = _line_height*_line_spacing_multiply + _line_spacing_add;
//            }
// 12         ++_i;
// 13     }
// 14     (close the page at line _line_count-1)
// 15 }
//
// Closing a page: its ranges, its width (the widest line), its height (the running y), its
// vertical extent by __valign (1 middle, 2 bottom, else top), its reveal indices from 0 and its
// character count. A text that would need more than kModelPageLimit pages is refused with the
// library's error once the pages it has are closed.
TWL_SCRIPT(__typeset_gen_7_build_pages)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    GeneratorTables& tables = Generator_Tables();
    PageBuild b{self, other, tables.glyphs.Rows(), tables.words, tables.lines, Get(self, n___valign), Undefined()};
    const int64_t lineCount = RepeatCount(Get(state, n___line_count));
    const Value spacingAdd = Get(state, n___line_spacing_add);
    const Value spacingMultiply = Get(state, n___line_spacing_multiply);
    frame.Line(4);
    const Value maxHeight = Get(Get(state, n___element), n___wrap_no_pages)
                                ? Real(kLayoutInfinity)
                                : Get(state, n___model_max_height) / Get(self, n___fit_scale);
    frame.Line(5);
    if (lineCount == 0) {
        b.Empty();
        return Undefined();
    }
    b.Open(0);
    int64_t pages = 1;
    for (int32_t i = 0; i < lineCount; ++i) {
        frame.Line(9);
        const Value height = b.Line(i, L::HEIGHT);
        const bool startsPage = bool(b.Line(i, L::STARTS_PAGE));
        frame.Line(10);
        if (!startsPage && (b.y + height < maxHeight || i == b.firstLine)) {
            b.lines.Set(i, L::Y, b.y);
            b.y += height * spacingMultiply + spacingAdd;
        } else {
            frame.Line(11);
            b.Close(i - 1);
            if (++pages > kModelPageLimit) {
                ReportError(self, other, kTooManyPages, Real(double(kModelPageLimit)), kPagesHeld);
                return Undefined();
            }
            b.Open(i);
            b.lines.SetNumber(i, L::Y, 0);
            b.y = height * spacingMultiply + spacingAdd;
        }
    }
    frame.Line(14);
    b.Close(int32_t(lineCount) - 1);
    return Undefined();
}

// 1 __typeset_gen_7_build_pages (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_7_build_pages)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_7_build_pages, twl_Script___typeset_gen_7_build_pages}});
    return Undefined();
}
