// input_gamepad_check_released: whether a control of a slot's gamepad came up on this frame, answered
// by the gamepad (its get_released); false for a bad index, an empty slot, and while momentary input
// is cleared.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_check_released(_index, _gp) {
//  2     if (global.__input_cleared) return false;
//  3     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return false;
//  4     var _gamepad = global.__input_gamepads[_index];
//  5     if (!is_struct(_gamepad)) return false;
//  6     return _gamepad.get_released(_gp);
//  7 }
TWL_SCRIPT(input_gamepad_check_released)
{
    frame.Line(2);
    if (GetGlobal(n___input_cleared)) return Bool(false);
    frame.Line(3);
    return GamepadAnswer(self, other, frame.Arg(0), n_get_released, frame.Arg(1));
}
