// input_gamepad_get_description: the description discovery gave a slot's gamepad; "Unknown" for a
// bad index and an empty slot.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_get_description(_index) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return "Unknown";
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return "Unknown";
//  5     return _gamepad.description;
//  6 }
TWL_SCRIPT(input_gamepad_get_description)
{
    frame.Line(2);
    const Value gamepad = GamepadInSlot(self, other, frame.Arg(0));
    frame.Line(4);
    if (gamepad.IsUndefined()) return kUnknownDescription;
    frame.Line(5);
    return Get(gamepad, n_description);
}
