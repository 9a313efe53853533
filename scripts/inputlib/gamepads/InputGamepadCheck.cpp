// input_gamepad_check: whether a control of a slot's gamepad is held, answered by the gamepad
// (its get_held); false for a bad index and an empty slot.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_check(_index, _gp) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return false;
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return false;
//  5     return _gamepad.get_held(_gp);
//  6 }
TWL_SCRIPT(input_gamepad_check)
{
    frame.Line(2);
    return GamepadAnswer(self, other, frame.Arg(0), n_get_held, frame.Arg(1));
}
