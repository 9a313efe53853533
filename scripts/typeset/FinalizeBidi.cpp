// Generator stage 5 (__typeset_gen_5_finalize_bidi): every word without a direction of its own (a
// whitespace or symbol word) takes one from the words around it and the paragraph direction. Texts
// without right-to-left characters are left as word building made them.

#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace W = TypesetGenWord;

//  1 function __typeset_gen_5_finalize_bidi() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     if (!__has_r2l) return;
//  4     with (_generator_state) { var _word_grid = __word_grid, _word_count = __word_count,
//            _overall_bidi = __overall_bidi; }
//  5     var _i = 0;
//  6     repeat(_word_count) {
//  7         if (_word_grid[# _i, __TYPESET_GEN_WORD.BIDI_RAW] <= __TYPESET_BIDI.SYMBOL) {
//  8             var _prev = (_i > 0) ? _word_grid[# _i-1, __TYPESET_GEN_WORD.BIDI] : __TYPESET_BIDI.SYMBOL;
//  9             var _next = (_i < _word_count-1) ? _word_grid[# _i+1, __TYPESET_GEN_WORD.BIDI] : __TYPESET_BIDI.SYMBOL;
// 10             if (_prev <= __TYPESET_BIDI.SYMBOL) _prev = _next;
// 11             if (_next <= __TYPESET_BIDI.SYMBOL) _next = _prev;
// 12             var _new = ((_prev == _overall_bidi) || (_next == _overall_bidi)) ? _overall_bidi : _prev;
// 13             if (_new <= __TYPESET_BIDI.SYMBOL) _new = __TYPESET_BIDI.L2R;
// 14             _word_grid[# _i, __TYPESET_GEN_WORD.BIDI] = _new;
// 15         }
// 16         ++_i;
// 17     }
// 18 }
TWL_SCRIPT(__typeset_gen_5_finalize_bidi)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    if (!Get(self, n___has_r2l)) return Undefined();
    frame.Line(4);
    GenTable& words = Generator_Tables().words;
    const int32_t wordCount = Get(state, n___word_count).ToInt32();
    const Value overallBidi = Get(state, n___overall_bidi);
    const Value symbol = Int64(TypesetBidi::SYMBOL);
    for (int32_t i = 0; i < wordCount; ++i) {
        frame.Line(7);
        if (words.Get(i, W::BIDI_RAW) > symbol) continue;
        frame.Line(8);
        Value previous = i > 0 ? words.Get(i - 1, W::BIDI) : symbol;
        frame.Line(9);
        Value next = i < wordCount - 1 ? words.Get(i + 1, W::BIDI) : symbol;
        frame.Line(10);
        if (previous <= symbol) previous = next;
        frame.Line(11);
        if (next <= symbol) next = previous;
        frame.Line(12);
        Value resolved = previous == overallBidi || next == overallBidi ? overallBidi : previous;
        frame.Line(13);
        if (resolved <= symbol) resolved = Int64(TypesetBidi::L2R);
        frame.Line(14);
        words.Set(i, W::BIDI, resolved);
    }
    return Undefined();
}

// 1 __typeset_gen_5_finalize_bidi (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_5_finalize_bidi)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_5_finalize_bidi, twl_Script___typeset_gen_5_finalize_bidi}});
    return Undefined();
}
