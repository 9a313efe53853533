// Stand-in of __input_gamepad_reset_color: a slot's gamepad takes its own colour back (its
// __color_set with undefined); a negative slot and an empty one do nothing.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_gamepad_reset_color(_gamepad_index) {
//  2     if (_gamepad_index < 0) return;
//  3     with (global.__input_gamepads[_gamepad_index]) __color_set(undefined);
//  4 }
TWL_SCRIPT(__input_gamepad_reset_color)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (index < Real(0)) return Undefined();
    frame.Line(3);
    const Value gamepad = GetGlobal(n___input_gamepads).At(index);
    if (Call(f_is_struct, self, other, gamepad)) CallMember(gamepad, n___color_set, self, Undefined());
    return Undefined();
}
