// Stand-in of input_gamepad_check: whether a control is held on a slot's gamepad; false for a slot without one. The gamepad struct answers (its get_held).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_check(_index, _gp) {
//  2     var _gamepad = <global.__input_gamepads[_index] when _index is a slot of it holding a struct, else undefined>;
//  3     if (_gamepad == undefined) return false;
//  4     return _gamepad.get_held(_gp);
//  5 }
TWL_SCRIPT(input_gamepad_check)
{
    frame.Line(2);
    return GamepadAnswer(self, other, frame.Arg(0), n_get_held, frame.Arg(1));
}
