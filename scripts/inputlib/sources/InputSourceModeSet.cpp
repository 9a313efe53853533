// input_source_mode_set: the only writer of the source mode. It remembers the mode it replaces and
// moves sources to fit the new one: hot-swap takes every source from players 1 to 3, the mixed and
// multidevice modes give every source to player 0; setting the current mode again only stores it.
// A value that is none of the five modes is refused before anything changes: stored, it would
// leave the tick with neither assignment nor hot-swap and come back as the previous mode.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_mode_set(_mode) {
//  2     __input_initialize();
//  3     if (!<_mode one of the five INPUT_SOURCE_MODE values>) { __input_error("Source mode must be INPUT_SOURCE_MODE.MANUAL, .JOIN, .HOTSWAP, .MIXED or .MULTIDEVICE (was ", _mode, ")"); return; }
//  4     if (_mode != global.__input_source_mode) {
//  5         global.__input_previous_source_mode = global.__input_source_mode;
//  6         switch (_mode) {
//  7             case INPUT_SOURCE_MODE.JOIN:
//  8                 __input_trace("Storing previous source mode (", global.__input_previous_source_mode, ")");
//  9             break;
// 10             case INPUT_SOURCE_MODE.HOTSWAP:
// 11                 var _p = 1; repeat(INPUT_MAX_PLAYERS - 1) { input_source_clear(_p); ++_p; }
// 12             break;
// 13             case INPUT_SOURCE_MODE.MIXED:
// 14             case INPUT_SOURCE_MODE.MULTIDEVICE:
// 15                 input_source_set(all, 0, false);
// 16             break;
// 17         }
// 18     }
// 19     global.__input_source_mode = _mode;
// 20 }
TWL_SCRIPT(input_source_mode_set)
{
    const Value mode = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!IsWholeNumberUpTo(self, other, mode, double(kSourceModeMultidevice))) {
        ReportError(self, other, kSourceModeMustBe, mode, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    if (!QuietEqual(mode, GetGlobal(n___input_source_mode))) {
        frame.Line(5);
        SetGlobal(n___input_previous_source_mode, GetGlobal(n___input_source_mode));
        frame.Line(6);
        if (QuietEqual(mode, Int64(kSourceModeJoin))) {
            frame.Line(8);
            ReportTrace(self, other, kStoringPreviousSourceMode, GetGlobal(n___input_previous_source_mode),
                        kCloseBracket);
        } else if (QuietEqual(mode, Int64(kSourceModeHotswap))) {
            frame.Line(11);
            const int32_t players = INPUT_MAX_PLAYERS().ToInt32();
            for (int32_t p = 1; p < players; ++p) Call(twl_Script_input_source_clear, self, other, Real(p));
        } else if (QuietEqual(mode, Int64(kSourceModeMixed)) || QuietEqual(mode, Int64(kSourceModeMultidevice))) {
            frame.Line(15);
            Call(twl_Script_input_source_set, self, other, Real(kAll), Real(0), Bool(false));
        }
    }
    frame.Line(19);
    SetGlobal(n___input_source_mode, mode);
    return Undefined();
}
