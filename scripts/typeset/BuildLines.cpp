// Generator stage 6 (__typeset_gen_6_build_lines): the words broken into lines no wider than the
// model's width. Newlines and page breaks end lines, a left-to-right word wider than a line is
// split between glyphs, and in fit-to-box mode the text is laid out again at other scales until it
// fits the model's box. Afterwards trailing whitespace that sticks out is trimmed and the model
// takes the widest line's width.

#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;
namespace L = TypesetGenLine;

namespace {

// The running state of one layout pass, and what stays across passes (the word count, the grids'
// widths and the line-start offsets the last pass applied).
//
// From a pass's first split on, the words not yet placed stay in the temp grid, where the split
// copied them, rather than being copied back after every split: word row r at or past `placed`
// is temp row r - tailShift, and each further piece only raises the shift. The pass ends by
// putting the rest back under its final rows. Copying them back at every split made a text of
// many over-long words (any text at width 0) cost the square of its words.
struct LinePass {
    PTObjectBase* self;
    PTObjectBase* other;
    Value model;
    GenTable& glyphs;
    GenTable& words;
    GenTable& lines;
    GenTable& temp;
    int32_t controlGrid;
    int32_t wordRows, lineRows, tempRows;
    Value lineHeightMin, lineHeightMax, spacingAdd, spacingMultiply;
    Value modelMaxWidth, modelMaxHeight;
    bool noPages;
    int32_t wordCount;
    // The state's halign flags, set as words are placed under them.
    bool usesLeft = false, usesCenter = false, usesRight = false;

    Value maxWidth = Real(0), maxHeight = Real(0);
    int32_t lineCount = 0;
    int32_t i = 0;
    int32_t lineStart = 0;
    int32_t lineEnd = 0;
    Value lineWidth = Real(0);
    Value wordWidth = Real(0);
    Value lineY = Real(0);
    Value pageHeight = Real(0);
    bool overflow = false;
    Value halign = Real(0);
    int32_t cursor = 0;
    // Line-start offsets applied by this pass: (word, offset).
    std::vector<std::pair<int32_t, Value>> offsets{};
    // The unplaced words in the temp table (see above).
    bool detached = false;
    int32_t placed = 0;
    int32_t tailShift = 0;

    Value Glyph(int32_t row, int32_t column) const { return glyphs.Get(row, column); }
    Value Word(int32_t row, int32_t column) const
    {
        return detached && row >= placed ? temp.Get(row - tailShift, column) : words.Get(row, column);
    }
    void SetWord(int32_t row, int32_t column, const Value& value)
    {
        if (detached && row >= placed)
            temp.Set(row - tailShift, column, value);
        else
            words.Set(row, column, value);
    }
    // Word row `row`, the next to place, back in the word table from the temp table.
    void Attach(int32_t row)
    {
        if (!detached || row < placed) return;
        wordRows = words.ReserveRow(row, wordRows);
        words.CopyRegion(temp, row - tailShift, 0, row - tailShift, W::COUNT - 1, row, 0);
        placed = row + 1;
    }
    // The pass's unplaced words and the terminal row back under the placed ones.
    void AttachRest()
    {
        if (!detached) return;
        wordRows = words.Reserve(wordCount + 1);
        words.CopyRegion(temp, placed - tailShift, 0, wordCount - tailShift, W::COUNT - 1, placed, 0);
        detached = false;
    }
    void SetLine(int32_t column, const Value& value) { lines.Set(lineCount, column, value); }
    void AddToGlyphX(int32_t from, int32_t to, const Value& amount)
    {
        glyphs.AddRegion(from, to, G::X, amount.ToReal());
    }

    // The control rows before glyph g: an alignment row sets the alignment state.
    void Controls(int32_t g)
    {
        const int64_t count = RepeatCount(Glyph(g, G::CONTROL_COUNT) - Real(cursor));
        for (int64_t n = 0; n < count; ++n, ++cursor)
            if (DsGridGet_Fast(controlGrid, cursor, TypesetGenControl::TYPE) == Int64(TypesetGenControlType::HALIGN))
                halign = DsGridGet_Fast(controlGrid, cursor, TypesetGenControl::DATA);
    }

    // Begins the line at row lineCount with its first word s. A left-to-right first word moves
    // right by its first glyph's overhang, once; the remainder of a split word (atCut) and the
    // begun line past the last word take none.
    void LineStart(int32_t s, bool atCut = false)
    {
        lineRows = lines.ReserveRow(lineCount, lineRows);
        SetLine(L::WORD_START, Real(s));
        SetLine(L::HALIGN, halign);
        SetLine(L::STARTS_PAGE, Bool(false));
        if (!atCut && s < wordCount && Word(s, W::BIDI) < Int64(TypesetBidi::R2L)) {
            const int32_t first = Word(s, W::GLYPH_START).ToInt32();
            const Value overhang = Glyph(first, G::LEFT_OFFSET);
            if (overhang > Real(0)) {
                AddToGlyphX(first, Word(s, W::GLYPH_END).ToInt32(), overhang);
                SetWord(s, W::WIDTH, Word(s, W::WIDTH) + overhang);
                if (s == i) wordWidth += overhang;
                offsets.emplace_back(s, overhang);
            }
        }
        lineWidth = Real(0);
    }

    // The line's height within the model's limits. Where keeping the raw height's parity would
    // leave the limits, the limit itself.
    Value ClampHeight(const Value& raw) const
    {
        const auto even = [](const Value& v) { return v / Real(2) == Div(v, 2); };
        if (raw < lineHeightMin) {
            const Value height = even(raw) != even(lineHeightMin) ? lineHeightMin + Real(1) : lineHeightMin;
            return height > lineHeightMax ? lineHeightMin : height;
        }
        if (raw > lineHeightMax) {
            const Value height = even(raw) != even(lineHeightMax) ? lineHeightMax - Real(1) : lineHeightMax;
            return height < lineHeightMin ? lineHeightMax : height;
        }
        return raw;
    }

    void LineEnd()
    {
        const Value raw = Real(words.MaxOf(lineStart, lineEnd, W::HEIGHT));
        const Value height = ClampHeight(raw);
        SetLine(L::WORD_END, Real(lineEnd));
        SetLine(L::WIDTH, lineWidth);
        SetLine(L::HEIGHT, height);
        ++lineCount;
        if (lineY + height > pageHeight) pageHeight = lineY + height;
        lineY += spacingAdd + height * spacingMultiply;
    }

    // Word i ends the current line (a newline, a page break, a word kept whole at the end).
    void EndLineAtWord(bool pageBreak)
    {
        lineWidth += wordWidth;
        lineEnd = i;
        LineEnd();
        if (pageBreak) lineY = Real(0);
        lineStart = i + 1;
        LineStart(lineStart);
        if (pageBreak && i < wordCount - 1) SetLine(L::STARTS_PAGE, Bool(true));
        wordWidth = Real(0);
    }

    void Split();
    // Places word i; false when the pass stops here (fit-to-box mode met a word too wide).
    bool Place();
    void Run();
    void TakeBackOffsets();
};

// Splits word i, wider than a line, between glyphs: the first piece fills the current line, every
// further piece begins a line, and the words after it move down to make room.
//
// The glyphs of each piece move left by the widths of the pieces before it, added once a piece.
void LinePass::Split()
{
    if (!detached) {
        const int32_t rest = wordCount - (i + 1);
        tempRows = temp.Reserve(rest + 1);
        temp.CopyRegion(words, i + 1, 0, wordCount, W::COUNT - 1, 0, 0);
        detached = true;
        placed = i + 1;
        tailShift = i + 1;
    }
    const Value keptBidiRaw = Word(i, W::BIDI_RAW);
    const Value keptBidi = Word(i, W::BIDI);
    const int32_t glyphStart = Word(i, W::GLYPH_START).ToInt32();
    const int32_t glyphEnd = Word(i, W::GLYPH_END).ToInt32();
    const Value keptHeight = Word(i, W::HEIGHT);
    Value before = lineWidth;
    int32_t pieceStart = glyphStart;
    int32_t g = glyphStart;
    Value advance = Glyph(g, G::SEPARATION);
    Value moved = Real(0);
    if (lineWidth + advance >= maxWidth && i > lineStart) {
        lineEnd = i - 1;
        LineEnd();
        lineStart = i;
        LineStart(lineStart);
        before = Real(0);
    }
    lineWidth += advance;
    ++g;
    const auto writePiece = [&](int32_t pieceEnd) {
        SetWord(i, W::BIDI_RAW, keptBidiRaw);
        SetWord(i, W::BIDI, keptBidi);
        SetWord(i, W::GLYPH_START, Real(pieceStart));
        SetWord(i, W::GLYPH_END, Real(pieceEnd));
        SetWord(i, W::WIDTH, lineWidth - before);
        SetWord(i, W::HEIGHT, keptHeight);
    };
    for (; g <= glyphEnd; ++g) {
        advance = Glyph(g, G::SEPARATION);
        if (lineWidth + advance >= maxWidth) {
            writePiece(g - 1);
            if (pieceStart > glyphStart) AddToGlyphX(pieceStart, g - 1, Real(0) - moved);
            moved += lineWidth - before;
            lineEnd = i;
            LineEnd();
            lineStart = i + 1;
            LineStart(lineStart, true);
            before = Real(0);
            pieceStart = g;
            ++i;
            ++wordCount;
            ++tailShift;
            wordRows = words.ReserveRow(i, wordRows);
            placed = i + 1;
        }
        lineWidth += advance;
    }
    writePiece(g - 1);
    if (pieceStart > glyphStart) AddToGlyphX(pieceStart, glyphEnd, Real(0) - moved);
    wordWidth = Real(0);
}

bool LinePass::Place()
{
    const bool fits = !(lineWidth + wordWidth > maxWidth);
    if (fits) {
        const Value code = Glyph(Word(i, W::GLYPH_START).ToInt32(), G::UNICODE);
        if (code == Real(10)) {
            EndLineAtWord(false);
        } else if (code == Real(0)) {
            EndLineAtWord(true);
        }
        return true;
    }
    Set(model, n___wrapped, Bool(true));
    if (wordWidth >= maxWidth) {
        overflow = true;
        if (noPages) return false;
        if (Word(i, W::BIDI) < Int64(TypesetBidi::R2L)) {
            Split();
        } else {
            EndLineAtWord(false);
        }
        return true;
    }
    if (Word(i, W::BIDI_RAW) == Int64(TypesetBidi::WHITESPACE)) {
        EndLineAtWord(false);
        return true;
    }
    lineEnd = i - 1;
    LineEnd();
    lineStart = i;
    LineStart(lineStart);
    return true;
}

// A pass after the first starts from the tables as the words were built: the line-start offsets
// the previous pass applied are taken back, so the last layout carries each once.
void LinePass::TakeBackOffsets()
{
    for (const auto& [word, offset] : offsets) {
        const Value back = Real(0) - offset;
        AddToGlyphX(Word(word, W::GLYPH_START).ToInt32(), Word(word, W::GLYPH_END).ToInt32(), back);
        SetWord(word, W::WIDTH, Word(word, W::WIDTH) + back);
    }
    offsets.clear();
}

void LinePass::Run()
{
    TakeBackOffsets();
    const Value fitScale = Get(model, n___fit_scale);
    maxWidth = modelMaxWidth / fitScale;
    maxHeight = modelMaxHeight / fitScale;
    lineCount = 0;
    i = 0;
    lineStart = 0;
    lineWidth = Real(0);
    wordWidth = Real(0);
    lineY = Real(0);
    pageHeight = Real(0);
    overflow = false;
    halign = Real(0);
    cursor = 0;
    if (!(wordCount > 0)) return;
    Controls(0);
    LineStart(0);
    for (int32_t n = wordCount; n > 0; --n) {
        Attach(i);
        wordWidth = Word(i, W::WIDTH);
        Controls(Word(i, W::GLYPH_START).ToInt32());
        if (halign == Real(TypesetHalign::LEFT))
            usesLeft = true;
        else if (halign == Real(TypesetHalign::CENTER))
            usesCenter = true;
        else if (halign == Real(TypesetHalign::RIGHT))
            usesRight = true;
        if (!Place()) break;
        lineWidth += wordWidth;
        ++i;
    }
    lineEnd = i - 1;
    if (lineEnd >= lineStart) LineEnd();
    AttachRest();
}

// The fit-to-box search's state: how many passes may still run, the last scale that fitted and
// the last that did not.
struct FitSearch {
    int32_t budget = TYPESET_FIT_TO_BOX_ITERATIONS > 1 ? TYPESET_FIT_TO_BOX_ITERATIONS : 1;
    int32_t attempts = 0;
    Value lower = Undefined();
    Value upper = Undefined();
};

} // namespace

//  1 function __typeset_gen_6_build_lines() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { (the grids, __element, __word_count, the line heights and
//            spacing, __model_max_width, __model_max_height) }
//  4     var _wrap_no_pages = _element.__wrap_no_pages, _wrap_max_scale = _element.__wrap_max_scale;
//  5     var _iterations = max(1, TYPESET_FIT_TO_BOX_ITERATIONS), _attempts = 0;
//        var _lower_limit = undefined, _upper_limit = undefined;
//  6     while (_iterations > 0) {
//  7         (one layout pass at __fit_scale: words placed, wrapped, split, lines ended)
//  8         --_iterations;
//  9         if (!_wrap_no_pages) break;
// 10         ++_attempts;
// 11         if ((_page_height < _max_height) && !_overflow) {
//                if (__fit_scale >= _wrap_max_scale) break; _lower_limit = __fit_scale;
//            } else { _upper_limit = __fit_scale; }
// 12         if (_attempts >= 6) {
//                if (__fit_scale == _lower_limit) break;
//                __fit_scale = (_lower_limit != undefined) ? _lower_limit : _upper_limit;
// 13         } else if (_lower_limit == undefined) { __fit_scale *= 0.5;
// 14         } else if (_upper_limit != undefined) { __fit_scale = _lower_limit + 0.5*(_upper_limit - _lower_limit);
// 15         } else { __fit_scale = min(_wrap_max_scale, 2*__fit_scale); }
// 16     }
// 17     (trailing whitespace past the max width trimmed)
// 18     __width = (_line_count > 0) ? ds_grid_get_max(_line_grid, 0, __TYPESET_GEN_LINE.WIDTH,
//            _line_count-1, __TYPESET_GEN_LINE.WIDTH) : 0;
// 19     with (_generator_state) { __word_count = _word_count; __line_count = _line_count; }
// 20 }
TWL_SCRIPT(__typeset_gen_6_build_lines)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    const Value element = Get(state, n___element);
    GeneratorTables& tables = Generator_Tables();
    LinePass p{self,
               other,
               Object(self),
               tables.glyphs.Rows(),
               tables.words,
               tables.lines,
               tables.temp,
               LayoutGridId(state, n___control_grid),
               tables.words.Width(),
               tables.lines.Width(),
               tables.temp.Width(),
               Get(state, n___line_height_min),
               Get(state, n___line_height_max),
               Get(state, n___line_spacing_add),
               Get(state, n___line_spacing_multiply),
               Get(state, n___model_max_width),
               Get(state, n___model_max_height),
               false,
               Get(state, n___word_count).ToInt32()};
    frame.Line(4);
    p.noPages = bool(Get(element, n___wrap_no_pages));
    const Value maxScale = Get(element, n___wrap_max_scale);
    frame.Line(5);
    FitSearch fit;
    while (fit.budget > 0) {
        frame.Line(7);
        p.Run();
        frame.Line(8);
        --fit.budget;
        frame.Line(9);
        if (!p.noPages) break;
        frame.Line(10);
        ++fit.attempts;
        frame.Line(11);
        const Value scale = Get(self, n___fit_scale);
        if (p.pageHeight < p.maxHeight && !p.overflow) {
            if (scale >= maxScale) break;
            fit.lower = scale;
        } else {
            fit.upper = scale;
        }
        frame.Line(12);
        if (fit.attempts >= 6) {
            if (scale == fit.lower) break;
            Set(self, n___fit_scale, fit.lower.IsUndefined() ? fit.upper : fit.lower);
        } else if (frame.Line(13); fit.lower.IsUndefined()) {
            Set(self, n___fit_scale, scale * Real(0.5));
        } else if (frame.Line(14); !fit.upper.IsUndefined()) {
            Set(self, n___fit_scale, fit.lower + Real(0.5) * (fit.upper - fit.lower));
        } else {
            frame.Line(15);
            Set(self, n___fit_scale, Math_Min_Fast(maxScale, Real(2) * scale));
        }
    }
    frame.Line(17);
    for (int32_t l = 0; l < p.lineCount; ++l) {
        const int32_t last = p.lines.Get(l, L::WORD_END).ToInt32();
        const Value width = p.lines.Get(l, L::WIDTH);
        if (p.Word(last, W::BIDI_RAW) == Int64(TypesetBidi::WHITESPACE) && width > p.maxWidth) {
            const Value shrink = p.maxWidth - width;
            p.lines.Set(l, L::WIDTH, p.maxWidth);
            p.SetWord(last, W::WIDTH, p.Word(last, W::WIDTH) + shrink);
            const int32_t glyph = p.Word(last, W::GLYPH_START).ToInt32();
            p.glyphs.Set(glyph, G::WIDTH, p.Glyph(glyph, G::WIDTH) + shrink);
            p.glyphs.Set(glyph, G::SEPARATION, p.Glyph(glyph, G::SEPARATION) + shrink);
        }
    }
    frame.Line(18);
    Set(self, n___width, p.lineCount > 0 ? Real(p.lines.MaxOf(0, p.lineCount - 1, L::WIDTH)) : Real(0));
    frame.Line(19);
    Set(state, n___word_count, Real(p.wordCount));
    Set(state, n___line_count, Real(p.lineCount));
    if (p.usesLeft) Set(state, n___uses_halign_left, Bool(true));
    if (p.usesCenter) Set(state, n___uses_halign_center, Bool(true));
    if (p.usesRight) Set(state, n___uses_halign_right, Bool(true));
    return Undefined();
}

// 1 __typeset_gen_6_build_lines (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_6_build_lines)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_6_build_lines, twl_Script___typeset_gen_6_build_lines}});
    return Undefined();
}
