// Stand-in of input_gamepad_is_axis: whether a slot's gamepad reads a control from an axis; false for a slot without one. The gamepad struct answers (its is_axis).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepad_is_axis(_index, _gp) {
//  2     var _gamepad = <global.__input_gamepads[_index] when _index is a slot of it holding a struct, else undefined>;
//  3     if (_gamepad == undefined) return false;
//  4     return _gamepad.is_axis(_gp);
//  5 }
TWL_SCRIPT(input_gamepad_is_axis)
{
    frame.Line(2);
    return GamepadAnswer(self, other, frame.Arg(0), n_is_axis, frame.Arg(1));
}
