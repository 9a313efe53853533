// Stand-in of input_gamepad_check_pressed: whether a control went down on a slot's gamepad this frame; false for a slot without one and while momentary input is cleared. The gamepad struct answers (its get_pressed).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_check_pressed(_index, _gp) {
//  2     if (global.__input_cleared) return false;
//  3     var _gamepad = <global.__input_gamepads[_index] when _index is a slot of it holding a struct, else undefined>;
//  4     if (_gamepad == undefined) return false;
//  5     return _gamepad.get_pressed(_gp);
//  6 }
TWL_SCRIPT(input_gamepad_check_pressed)
{
    frame.Line(2);
    if (GetGlobal(n___input_cleared)) return Bool(false);
    frame.Line(3);
    return GamepadAnswer(self, other, frame.Arg(0), n_get_pressed, frame.Arg(1));
}
