// input_check_opposing: -1, 0 or 1 from what a negative and a positive verb (or arrays of verbs)
// of a player (0 by default) hold this frame: the side held alone wins, both held cancel out, or
// with most_recent the side pressed last wins (the positive one when pressed in the same frame).

#include "inputlib/InputInternal.h"
#include "inputlib/verbs/InputOpposing.h"

using namespace twl;
using namespace inputlib;

//  1 function input_check_opposing(_verb_negative, _verb_positive, _player_index = 0, _most_recent = false) {
//  2     var _held_n = input_check(_verb_negative, _player_index);
//  3     var _held_p = input_check(_verb_positive, _player_index);
//  4     if (!_held_n && !_held_p) return 0;
//  5     if (_held_n && _held_p && !_most_recent) return 0;
//  6     if (_held_n && !_held_p) return -1;
//  7     if (_held_p && !_held_n) return 1;
//  8     return (<press time of the negative side> > <press time of the positive side>) ? -1 : 1;
//  9 }
TWL_SCRIPT(input_check_opposing)
{
    const Value negative = frame.Arg(0);
    const Value positive = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value mostRecent = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    frame.Line(2);
    const bool heldN = bool(Call(twl_Script_input_check, self, other, negative, playerIndex, Undefined()));
    frame.Line(3);
    const bool heldP = bool(Call(twl_Script_input_check, self, other, positive, playerIndex, Undefined()));
    frame.Line(4);
    if (!heldN && !heldP) return Real(0);
    frame.Line(5);
    if (heldN && heldP && !mostRecent) return Real(0);
    frame.Line(6);
    if (heldN && !heldP) return Real(-1);
    frame.Line(7);
    if (heldP && !heldN) return Real(1);
    frame.Line(8);
    return Real(
        SidePressTime(self, other, negative, playerIndex) > SidePressTime(self, other, positive, playerIndex) ? -1 : 1);
}
