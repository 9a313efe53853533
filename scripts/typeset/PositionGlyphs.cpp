// Generator stage 8 (__typeset_gen_8_position_glyphs): every glyph's final place. Page by page and
// line by line the glyphs are centred in their line and moved to its y and the page's vertical
// offset, tagged with their line, and their words placed from the line's aligned start in display
// order (runs of one direction class, reversed where they read right to left), with the gaps of a
// justified line; the pages and the model take their bounds.

#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;
namespace S = TypesetGenStretch;
namespace H = TypesetHalign;

namespace {

struct Placement {
    PTObjectBase* self;
    PTObjectBase* other;
    GenTable& glyphs;
    GenTable& words;
    GenTable& lines;
    GenTable& stretch;
    int32_t stretchRows;
    bool rightToLeft;
    int32_t lineCount;

    Value Word(int32_t row, int32_t column) const { return words.Get(row, column); }
    Value Line(int32_t row, int32_t column) const { return lines.Get(row, column); }

    // Glyphs gs to ge centred in a line at y of the height: y += line y + height/2 - their
    // layout height/2, each row's offset made as the temp grid's column made it (the layout
    // height times -0.5, plus half the height and the line's y).
    void CentreVertically(int32_t gs, int32_t ge, const Value& lineY, const Value& height)
    {
        if (gs > ge) std::swap(gs, ge);
        gs = std::max(gs, 0);
        ge = std::min(ge, glyphs.Width() - 1);
        const double lift = (Real(0.5) * height + lineY).ToReal();
        for (int32_t g = gs; g <= ge; ++g) {
            const double offset = glyphs.Number(g, G::FONT_HEIGHT) * -0.5 + lift;
            glyphs.SetNumber(g, G::Y, glyphs.Number(g, G::Y) + offset);
        }
    }

    // The line's runs of words of one class into the stretch table; their count.
    int32_t Runs(int32_t wordStart, int32_t wordEnd)
    {
        int32_t count = 0;
        const double* classes = words.Column(W::BIDI);
        const auto classOf = [&](int32_t word) {
            return word >= 0 && word < words.Width() ? classes[word] : GenCell::Of(Undefined());
        };
        double runClass = classOf(wordStart);
        int32_t runStart = wordStart;
        int32_t cursor = wordStart;
        const auto write = [&] {
            stretchRows = stretch.ReserveRow(count, stretchRows);
            stretch.SetNumber(count, S::WORD_START, double(runStart));
            stretch.SetNumber(count, S::WORD_END, double(cursor - 1));
            stretch.SetNumber(count, S::BIDI, runClass);
            ++count;
        };
        for (int32_t n = 1 + wordEnd - wordStart; n > 0; --n, ++cursor) {
            const double bidi = classOf(cursor);
            if (LayoutClass_Compare(bidi, runClass) != 0) {
                write();
                runStart = cursor;
                runClass = bidi;
            }
        }
        if (cursor > 0) write();
        return count;
    }

    void PlaceWord(int32_t word, double& x, double gap)
    {
        glyphs.AddRegion(int32_t(words.Number(word, W::GLYPH_START)), int32_t(words.Number(word, W::GLYPH_END)), G::X,
                         x);
        x = x + (words.Number(word, W::WIDTH) + gap);
    }

    // The words of the line's runs from x, in display order.
    void PlaceWords(int32_t runs, double x, double gap)
    {
        for (int32_t r = 0; r < runs; ++r) {
            const int32_t run = rightToLeft ? runs - 1 - r : r;
            const int32_t first = int32_t(stretch.Number(run, S::WORD_START));
            const int32_t last = int32_t(stretch.Number(run, S::WORD_END));
            if (LayoutClass_CompareTo(stretch.Cell(run, S::BIDI), TypesetBidi::R2L) == -1) {
                for (int32_t word = first; word <= last; ++word) PlaceWord(word, x, gap);
            } else {
                for (int32_t word = last; word >= first; --word) PlaceWord(word, x, gap);
            }
        }
    }
};

// The line's alignment as one of the seven; any other value is placed as left.
int64_t AlignmentOf(const Value& halign)
{
    for (int64_t a = H::LEFT; a <= H::JUSTIFY; ++a)
        if (halign == Int64(a)) return a;
    return H::LEFT;
}

} // namespace

//  1 function __typeset_gen_8_position_glyphs() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { (the grids, __line_count, __glyph_count, __overall_bidi,
//            __model_max_width) }
//  4     ds_grid_clear(_temp_grid, 0);   (the centring's offsets are made a row at a time)
//  5     ds_grid_multiply_region(_glyph_grid, 0, __TYPESET_GEN_GLYPH.CHARACTER_INDEX, _glyph_count-1,
//            __TYPESET_GEN_GLYPH.CHARACTER_INDEX, 1000);
//  6     var _model_min_x = infinity, _model_min_y = infinity, _model_max_x = -infinity, _model_max_y = -infinity;
//  7     var _p = 0;
//  8     repeat(__pages) {
//  9         var _page_data = __pages_array[_p];
// 10         var _alignment_width = (is_infinity(_model_max_width) ? __width : _model_max_width) / __fit_scale;
// 11         var _page_min_x = infinity, _page_max_x = -infinity;
// 12         var _l = _page_data.__line_start;
// 13         repeat(1 + _page_data.__line_end - _page_data.__line_start) {
// 14             (the line's rows; its glyphs tagged with _l - __line_start)
// 15             (vertical centring through the temp grid; the page's offset)
// 16             (the line's runs into the stretch grid)
// 17             (its alignment: justify on the text's last line as pin left; a trimmed trailing space)
// 18             (its start x and justification gap)
// 19             (the page's and model's horizontal bounds)
// 20             (the words placed in display order)
// 21             ++_l;
// 22         }
// 23         (the page's __min_x and __max_x; the model's vertical bounds)
// 24         ++_p;
// 25     }
// 26     (the model's bounds, __width and __height)
// 27 }
//
// A page without lines (the empty page of a build that laid out no line) is skipped; when no page
// holds a line the model's bounds and size stay 0.
TWL_SCRIPT(__typeset_gen_8_position_glyphs)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    GeneratorTables& tables = Generator_Tables();
    Placement p{self,
                other,
                tables.glyphs.Rows(),
                tables.words,
                tables.lines,
                tables.stretch,
                tables.stretch.Width(),
                Get(state, n___overall_bidi) >= Int64(TypesetBidi::R2L),
                Get(state, n___line_count).ToInt32()};
    const Value glyphCount = Get(state, n___glyph_count);
    const Value modelMaxWidth = Get(state, n___model_max_width);
    frame.Line(5);
    p.glyphs.MultiplyRegion(0, glyphCount.ToInt32() - 1, G::CHARACTER_INDEX, 1000);
    frame.Line(6);
    const Value infinity = Real(kLayoutInfinity), minusInfinity = Real(-kLayoutInfinity);
    Value modelMinX = infinity, modelMinY = infinity, modelMaxX = minusInfinity, modelMaxY = minusInfinity;
    bool anyLine = false;
    const Value pages = Get(self, n___pages_array);
    const int64_t pageCount = RepeatCount(Get(self, n___pages));
    for (int64_t pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        frame.Line(9);
        const Value page = pages.At(int32_t(pageIndex));
        frame.Line(10);
        const Value alignmentWidth = (Call(f_is_infinity, self, other, modelMaxWidth) ? Get(self, n___width)
                                                                                      : modelMaxWidth) /
                                     Get(self, n___fit_scale);
        frame.Line(11);
        Value pageMinX = infinity, pageMaxX = minusInfinity;
        frame.Line(12);
        const int32_t lineStart = Get(page, n___line_start).ToInt32();
        const int32_t lineEnd = Get(page, n___line_end).ToInt32();
        if (lineEnd < lineStart) continue;
        anyLine = true;
        const Value pageMinY = Get(page, n___min_y);
        for (int32_t l = lineStart; l <= lineEnd; ++l) {
            frame.Line(14);
            const Value lineY = p.Line(l, L::Y);
            const int32_t wordStart = p.Line(l, L::WORD_START).ToInt32();
            const int32_t wordEnd = p.Line(l, L::WORD_END).ToInt32();
            const Value height = p.Line(l, L::HEIGHT);
            const int32_t gs = p.Word(wordStart, W::GLYPH_START).ToInt32();
            const int32_t ge = p.Word(wordEnd, W::GLYPH_END).ToInt32();
            p.glyphs.AddRegion(gs, ge, G::CHARACTER_INDEX, double(l - lineStart));
            frame.Line(15);
            p.CentreVertically(gs, ge, lineY, height);
            if (pageMinY != Real(0)) p.glyphs.AddRegion(gs, ge, G::Y, pageMinY.ToReal());
            frame.Line(16);
            const int32_t runs = p.Runs(wordStart, wordEnd);
            frame.Line(17);
            int64_t alignment = AlignmentOf(p.Line(l, L::HALIGN));
            if (alignment == H::JUSTIFY && l >= p.lineCount - 1) alignment = H::PIN_LEFT;
            Value gap = Real(0);
            Value w = p.Line(l, L::WIDTH);
            if (alignment != H::LEFT && alignment != H::PIN_LEFT && wordEnd >= 1 &&
                p.Word(wordEnd, W::BIDI_RAW) == Int64(TypesetBidi::WHITESPACE) &&
                p.Word(wordEnd - 1, W::BIDI_RAW) != Int64(TypesetBidi::WHITESPACE)) {
                w = w - p.Word(wordEnd, W::WIDTH);
                p.words.Set(wordEnd, W::WIDTH, Real(0));
                const int32_t g = p.Word(wordEnd, W::GLYPH_START).ToInt32();
                p.glyphs.Set(g, G::WIDTH, Real(0));
                p.glyphs.Set(g, G::SEPARATION, Real(0));
            }
            frame.Line(18);
            Value x = Real(0);
            switch (alignment) {
            case H::LEFT:
            case H::PIN_LEFT:
                x = p.rightToLeft ? alignmentWidth - w : Real(0);
                break;
            case H::CENTER:
                x = Real(0) - Div(w, 2);
                break;
            case H::RIGHT:
                x = Real(0) - w;
                break;
            case H::PIN_CENTRE:
                x = Div(alignmentWidth - w, 2);
                break;
            case H::PIN_RIGHT:
                x = alignmentWidth - w;
                break;
            default: {
                const int32_t words = 1 + wordEnd - wordStart;
                if (l != lineEnd && words > 1) gap = (alignmentWidth - w) / Real(words - 1);
                break;
            }
            }
            frame.Line(19);
            pageMinX = Math_Min_Fast(pageMinX, x);
            pageMaxX = Math_Max_Fast(pageMaxX, x + w);
            modelMinX = Math_Min_Fast(modelMinX, x);
            modelMaxX = Math_Max_Fast(modelMaxX, x + w);
            frame.Line(20);
            p.PlaceWords(runs, x.ToReal(), gap.ToReal());
        }
        frame.Line(23);
        if (pageMinX == infinity) pageMinX = Real(0);
        Set(page, n___min_x, pageMinX);
        Set(page, n___max_x, Math_Max_Fast(pageMinX, pageMaxX));
        modelMinY = Math_Min_Fast(modelMinY, pageMinY);
        modelMaxY = Math_Max_Fast(modelMaxY, Get(page, n___max_y));
    }
    frame.Line(26);
    if (!anyLine) {
        for (const Name* bound : {&n___min_x, &n___min_y, &n___max_x, &n___max_y, &n___width, &n___height})
            Set(self, *bound, Real(0));
        return Undefined();
    }
    if (modelMinX == infinity) modelMinX = Real(0);
    Set(self, n___min_x, modelMinX);
    Set(self, n___min_y, modelMinY);
    const Value maxX = Math_Max_Fast(modelMinX, modelMaxX);
    Set(self, n___max_x, maxX);
    Set(self, n___max_y, modelMaxY);
    Set(self, n___width, Real(1) + maxX - modelMinX);
    Set(self, n___height, Real(1) + modelMaxY - modelMinY);
    return Undefined();
}

// 1 __typeset_gen_8_position_glyphs (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_8_position_glyphs)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_8_position_glyphs, twl_Script___typeset_gen_8_position_glyphs}});
    return Undefined();
}
