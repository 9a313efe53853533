// Generator stage 4 (__typeset_gen_4_build_words): the glyph rows cut into words by their
// direction classes. Whitespace and newlines are words of their own, symbols cling to the word
// before them, a run of letters of one class is one word; right-to-left words are laid out from
// their right edge, and joined scripts reveal a whole word at once.

#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace W = TypesetGenWord;

namespace {

// The class cells a word compares with: its class below R2L (read left to right), R2L, R2L_ARABIC.
bool Below(double cell, int64_t code)
{
    return LayoutClass_CompareTo(cell, code) == -1;
}
bool Is(double cell, int64_t code)
{
    return LayoutClass_CompareTo(cell, code) == 0;
}

// The pass over the glyph rows, on their cells: the pen and the widths as numbers (the grids'
// arithmetic on numbers), the classes as cells.
struct WordPass {
    GenTable& glyphs;
    GenTable& words;
    int32_t wordRows;
    int32_t wordCount = 0;
    int32_t first = 0;
    int32_t last = -1;
    double wordClass = 0;
    double pen = 0;

    double Glyph(int32_t row, int32_t column) const { return glyphs.Number(row, column); }
    void SetWord(int32_t column, double cell) { words.SetNumber(wordCount, column, cell); }

    // Opens the word row at wordCount for a word whose first glyph is i, of class k.
    void Open(int32_t i, double k)
    {
        wordRows = words.ReserveRow(wordCount, wordRows);
        SetWord(W::GLYPH_START, double(i));
        SetWord(W::BIDI_RAW, k);
        const int32_t code = LayoutClass_Code(k);
        SetWord(W::BIDI,
                code == TypesetBidi::NEWLINE || code == TypesetBidi::CJK ? GenCell::Of(Int64(TypesetBidi::L2R)) : k);
    }

    void Close(int32_t j)
    {
        last = j;
        const double width = std::fabs(pen);
        if (Is(wordClass, TypesetBidi::R2L_ARABIC)) {
            glyphs.AddRegion(first, last, G::X, width);
            glyphs.SetRegion(first, last, G::CHARACTER_INDEX, double(first));
            SetWord(W::BIDI, GenCell::Of(Int64(TypesetBidi::R2L)));
        } else {
            if (Is(wordClass, TypesetBidi::DEVANAGARI))
                glyphs.SetRegion(first, last, G::CHARACTER_INDEX, double(first));
            if (Is(wordClass, TypesetBidi::R2L)) glyphs.AddRegion(first, last, G::X, width);
        }
        SetWord(W::GLYPH_END, double(last));
        SetWord(W::WIDTH, width);
        SetWord(W::HEIGHT, glyphs.MaxOf(first, last, G::FONT_HEIGHT));
        ++wordCount;
    }

    void Start(int32_t i, double k)
    {
        Close(i - 1);
        pen = 0;
        first = i;
        wordClass = k;
        Open(i, k);
    }

    void Place(int32_t i)
    {
        const double advance = Glyph(i, G::SEPARATION);
        double* x = glyphs.Column(G::X);
        if (Below(wordClass, TypesetBidi::R2L)) {
            x[i] = GenCell::Number(x[i]) + pen;
            pen += advance;
            glyphs.SetNumber(i, G::CHARACTER_INDEX, double(i));
        } else {
            pen -= advance;
            x[i] = GenCell::Number(x[i]) + pen;
            if (Is(wordClass, TypesetBidi::R2L)) glyphs.SetNumber(i, G::CHARACTER_INDEX, double(i));
        }
    }

    // A symbol word takes over class k; a right-to-left class lays its earlier glyphs out again
    // from the right.
    void TakeOver(int32_t i, double k)
    {
        wordClass = k;
        SetWord(W::BIDI_RAW, k);
        SetWord(W::BIDI, k);
        if (LayoutClass_Code(k) < TypesetBidi::R2L) return;
        double relaid = 0;
        for (int32_t g = first; g < i; ++g) {
            const double x = Glyph(g, G::X) + relaid;
            relaid -= Glyph(g, G::SEPARATION);
            glyphs.SetNumber(g, G::X, x + relaid);
        }
        pen = relaid;
    }
};

} // namespace

//  1 function __typeset_gen_4_build_words() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { var _glyph_grid = __glyph_grid, _word_grid = __word_grid,
//            _glyph_count = __glyph_count, _overall_bidi = __overall_bidi, _element = __element; }
//  4     var _wrap_per_char = _element.__wrap_per_char;
//  5     var _word_count = 0, _word_glyph_start = 0, _word_glyph_end = undefined;
//        var _word_bidi = _overall_bidi, _word_x = 0, _whitespace = (_overall_bidi == __TYPESET_BIDI.WHITESPACE);
//  6     if (_glyph_count > 0) {
//  7         _word_bidi = _glyph_grid[# 0, __TYPESET_GEN_GLYPH.BIDI];
//  8         (open word 0 at glyph 0; place glyph 0)
//  9         var _i = 1;
// 10         repeat(_glyph_count - 1) {
// 11             var _bidi = _glyph_grid[# _i, __TYPESET_GEN_GLYPH.BIDI];
// 12             (the decision for _bidi: start a new word, take a class over or join)
// 13             (place glyph _i)
// 14             ++_i;
// 15         }
// 16         (close the word at _glyph_count - 1)
// 17     }
// 18     (the terminal row at _word_count: glyphs _word_glyph_end + 1, width and height 0, classes 1)
// 19     _generator_state.__word_count = _word_count;
// 20 }
//
// Closing a word: a class-7 word gets the pen's width added to its x, its first glyph's reveal
// index and class 6 for ordering; class 5 the shared reveal index; class 6 the width added.
TWL_SCRIPT(__typeset_gen_4_build_words)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    GeneratorTables& tables = Generator_Tables();
    WordPass p{tables.glyphs.Rows(), tables.words, tables.words.Width()};
    const int32_t glyphCount = Get(state, n___glyph_count).ToInt32();
    const Value overallBidi = Get(state, n___overall_bidi);
    frame.Line(4);
    const bool perChar = bool(Get(Get(state, n___element), n___wrap_per_char));
    frame.Line(5);
    p.wordClass = GenCell::Of(overallBidi);
    bool whitespace = overallBidi == Int64(TypesetBidi::WHITESPACE);
    frame.Line(6);
    if (glyphCount > 0) {
        const double* bidi = p.glyphs.Column(G::BIDI);
        frame.Line(7);
        p.wordClass = bidi[0];
        frame.Line(8);
        p.Open(0, p.wordClass);
        p.Place(0);
        for (int32_t i = 1; i < glyphCount; ++i) {
            frame.Line(11);
            const double k = bidi[i];
            frame.Line(12);
            const int32_t code = LayoutClass_Code(k);
            const int32_t current = LayoutClass_Code(p.wordClass);
            switch (code) {
            case TypesetBidi::WHITESPACE:
                p.Start(i, k);
                if (!perChar) whitespace = true;
                break;
            case TypesetBidi::SYMBOL:
                if (current == TypesetBidi::WHITESPACE || current == TypesetBidi::NEWLINE) {
                    p.Start(i, k);
                    whitespace = false;
                }
                break;
            case TypesetBidi::NEWLINE:
                p.Start(i, k);
                whitespace = false;
                break;
            case TypesetBidi::CJK:
                if (whitespace) {
                    p.Start(i, k);
                    whitespace = false;
                } else if (current == TypesetBidi::SYMBOL) {
                    p.TakeOver(i, k);
                } else {
                    p.Start(i, k);
                }
                break;
            case TypesetBidi::L2R:
            case TypesetBidi::DEVANAGARI:
            case TypesetBidi::R2L:
            case TypesetBidi::R2L_ARABIC:
                if (whitespace) {
                    p.Start(i, k);
                    whitespace = false;
                } else if (current == TypesetBidi::SYMBOL) {
                    p.TakeOver(i, k);
                } else if (perChar || LayoutClass_Compare(k, p.wordClass) != 0) {
                    p.Start(i, k);
                }
                break;
            default:
                break;
            }
            frame.Line(13);
            p.Place(i);
        }
        frame.Line(16);
        p.Close(glyphCount - 1);
    }
    frame.Line(18);
    p.wordRows = p.words.ReserveRow(p.wordCount, p.wordRows);
    const double end = double(p.last + 1);
    p.SetWord(W::GLYPH_START, end);
    p.SetWord(W::GLYPH_END, end);
    p.SetWord(W::WIDTH, 0);
    p.SetWord(W::HEIGHT, 0);
    p.SetWord(W::BIDI_RAW, GenCell::Of(Int64(TypesetBidi::SYMBOL)));
    p.SetWord(W::BIDI, GenCell::Of(Int64(TypesetBidi::SYMBOL)));
    frame.Line(19);
    Set(state, n___word_count, Real(p.wordCount));
    return Undefined();
}

// 1 __typeset_gen_4_build_words (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_4_build_words)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_4_build_words, twl_Script___typeset_gen_4_build_words}});
    return Undefined();
}
