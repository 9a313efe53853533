// input_keyboard_check_released: the runner's release of a key in this frame, unless the keyboard
// is not allowed on the platform or momentary input was cleared.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_keyboard_check_released(_key) {
//  2     __input_initialize();
//  3     if (!global.__input_keyboard_allowed || global.__input_cleared) return false;
//  4     return keyboard_check_released(_key);
//  5 }
TWL_SCRIPT(input_keyboard_check_released)
{
    return KeyboardEdge(frame, f_keyboard_check_released, frame.Arg(0), self, other);
}
