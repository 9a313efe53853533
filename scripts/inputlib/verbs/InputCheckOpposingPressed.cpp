// input_check_opposing_pressed: -1, 0 or 1 from this frame's presses of a negative and a positive
// verb (or arrays of verbs) of a player (0 by default): a press counts while the opposing verb is
// not held, the positive one tried first; with most_recent the press wins whatever is held, and
// presses of both cancel out.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_check_opposing_pressed(_verb_negative, _verb_positive, _player_index = 0, _most_recent = false) {
//  2     var _pressed_n = input_check_pressed(_verb_negative, _player_index, undefined);
//  3     var _pressed_p = input_check_pressed(_verb_positive, _player_index, undefined);
//  4     if (_most_recent) return (_pressed_p - _pressed_n);
//  5     if (!_pressed_n && !_pressed_p) return 0;
//  6     var _held_n = input_check(_verb_negative, _player_index, undefined);
//  7     var _held_p = input_check(_verb_positive, _player_index, undefined);
//  8     if (_pressed_p && !_held_n) return 1;
//  9     if (_pressed_n && !_held_p) return -1;
// 10     return 0;
// 11 }
TWL_SCRIPT(input_check_opposing_pressed)
{
    const Value negative = frame.Arg(0);
    const Value positive = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value mostRecent = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    frame.Line(2);
    const bool pressedN = bool(Call(twl_Script_input_check_pressed, self, other, negative, playerIndex, Undefined()));
    frame.Line(3);
    const bool pressedP = bool(Call(twl_Script_input_check_pressed, self, other, positive, playerIndex, Undefined()));
    frame.Line(4);
    if (mostRecent) return Real(double(pressedP) - double(pressedN));
    frame.Line(5);
    if (!pressedN && !pressedP) return Real(0);
    frame.Line(6);
    const bool heldN = bool(Call(twl_Script_input_check, self, other, negative, playerIndex, Undefined()));
    frame.Line(7);
    const bool heldP = bool(Call(twl_Script_input_check, self, other, positive, playerIndex, Undefined()));
    frame.Line(8);
    if (pressedP && !heldN) return Real(1);
    frame.Line(9);
    if (pressedN && !heldP) return Real(-1);
    frame.Line(10);
    return Real(0);
}
