// Stand-in of the gamepad mapping's axis test: no control reads from an axis until the gamepads are
// built.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function input_gamepad_is_axis(_index, _gp) { return false; }
TWL_SCRIPT(input_gamepad_is_axis)
{
    frame.Line(1);
    return Bool(false);
}
