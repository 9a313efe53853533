// input_gamepad_is_connected: whether a slot of the library's gamepad array holds a gamepad that
// the runner reports connected; the connection test the rest of the library uses.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_is_connected(_index) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return false;
//  3     if (!is_struct(global.__input_gamepads[_index])) return false;
//  4     return gamepad_is_connected(_index);
//  5 }
TWL_SCRIPT(input_gamepad_is_connected)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (GamepadInSlot(self, other, index).IsUndefined()) return Bool(false);
    frame.Line(4);
    return Call(f_gamepad_is_connected, self, other, index);
}
