// input_source_mode_set: the only writer of the source mode. It remembers the mode it replaces and
// moves sources to fit the new one: hot-swap takes every source from players 1 to 3, the mixed and
// multidevice modes give every source to player 0; setting the current mode again only stores it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_mode_set(_mode) {
//  2     __input_initialize();
//  3     if (_mode != global.__input_source_mode) {
//  4         global.__input_previous_source_mode = global.__input_source_mode;
//  5         switch (_mode) {
//  6             case INPUT_SOURCE_MODE.JOIN:
//  7                 __input_trace("Storing previous source mode (", global.__input_previous_source_mode, ")");
//  8             break;
//  9             case INPUT_SOURCE_MODE.HOTSWAP:
// 10                 var _p = 1; repeat(INPUT_MAX_PLAYERS - 1) { input_source_clear(_p); ++_p; }
// 11             break;
// 12             case INPUT_SOURCE_MODE.MIXED:
// 13             case INPUT_SOURCE_MODE.MULTIDEVICE:
// 14                 input_source_set(all, 0, false);
// 15             break;
// 16         }
// 17     }
// 18     global.__input_source_mode = _mode;
// 19 }
// The mode may be any value; one that is none of the five moves nothing.
TWL_SCRIPT(input_source_mode_set)
{
    const Value mode = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!QuietEqual(mode, GetGlobal(n___input_source_mode))) {
        frame.Line(4);
        SetGlobal(n___input_previous_source_mode, GetGlobal(n___input_source_mode));
        frame.Line(5);
        if (QuietEqual(mode, Int64(kSourceModeJoin))) {
            frame.Line(7);
            ReportTrace(self, other, kStoringPreviousSourceMode, GetGlobal(n___input_previous_source_mode),
                        kCloseBracket);
        } else if (QuietEqual(mode, Int64(kSourceModeHotswap))) {
            frame.Line(10);
            const int32_t players = INPUT_MAX_PLAYERS().ToInt32();
            for (int32_t p = 1; p < players; ++p) Call(twl_Script_input_source_clear, self, other, Real(p));
        } else if (QuietEqual(mode, Int64(kSourceModeMixed)) || QuietEqual(mode, Int64(kSourceModeMultidevice))) {
            frame.Line(14);
            Call(twl_Script_input_source_set, self, other, Real(kAll), Real(0), Bool(false));
        }
    }
    frame.Line(18);
    SetGlobal(n___input_source_mode, mode);
    return Undefined();
}
