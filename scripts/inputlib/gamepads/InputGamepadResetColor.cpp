// __input_gamepad_reset_color: a slot's gamepad takes its own light back (its __color_set with
// undefined), as a player gives the gamepad up. An undefined or negative slot, one at or past
// the end of the gamepad array, and an empty one do nothing.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_gamepad_reset_color(_gamepad_index) {
//  2     if ((_gamepad_index == undefined) || (_gamepad_index < 0) || (_gamepad_index >= array_length(global.__input_gamepads))) return;
//  3     with (global.__input_gamepads[_gamepad_index]) __color_set(undefined);
//  4 }
TWL_SCRIPT(__input_gamepad_reset_color)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (GamepadIndexFails(self, other, index)) return Undefined();
    frame.Line(3);
    const Value gamepad = GetGlobal(n___input_gamepads).At(index);
    if (Call(f_is_struct, self, other, gamepad)) CallMember(gamepad, n___color_set, self, Undefined());
    return Undefined();
}
