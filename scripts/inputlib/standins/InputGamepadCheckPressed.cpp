// Stand-in of a gamepad control's press: no control goes down until the gamepads are built.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function input_gamepad_check_pressed(_index, _gp) { return false; }
TWL_SCRIPT(input_gamepad_check_pressed)
{
    frame.Line(1);
    return Bool(false);
}
