// input_gamepad_get_type: the simple type discovery gave a slot's gamepad; "unknown" for a bad
// index and an empty slot.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_get_type(_index) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return "unknown";
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return "unknown";
//  5     return _gamepad.simple_type;
//  6 }
TWL_SCRIPT(input_gamepad_get_type)
{
    frame.Line(2);
    const Value gamepad = GamepadInSlot(self, other, frame.Arg(0));
    frame.Line(4);
    if (gamepad.IsUndefined()) return kSimpleUnknown;
    frame.Line(5);
    return Get(gamepad, n_simple_type);
}
