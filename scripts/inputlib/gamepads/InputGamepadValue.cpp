// input_gamepad_value: a control's value on a slot's gamepad (its get_value); 0 for an index
// outside the gamepad array, false for a slot that holds no gamepad.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_value(_index, _gp) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return 0;
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return false;
//  5     return _gamepad.get_value(_gp);
//  6 }
TWL_SCRIPT(input_gamepad_value)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (GamepadIndexFails(self, other, index)) return Real(0);
    frame.Line(3);
    const Value gamepad = GetGlobal(n___input_gamepads).At(index);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, gamepad)) return Bool(false);
    frame.Line(5);
    return CallMember(gamepad, n_get_value, self, frame.Arg(1));
}
