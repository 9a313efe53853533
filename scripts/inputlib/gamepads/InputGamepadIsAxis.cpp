// input_gamepad_is_axis: whether a slot's gamepad reads a control from an axis, answered by the
// gamepad (its is_axis); false for a bad index and an empty slot.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_is_axis(_index, _gp) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return false;
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return false;
//  5     return _gamepad.is_axis(_gp);
//  6 }
TWL_SCRIPT(input_gamepad_is_axis)
{
    frame.Line(2);
    return GamepadAnswer(self, other, frame.Arg(0), n_is_axis, frame.Arg(1));
}
