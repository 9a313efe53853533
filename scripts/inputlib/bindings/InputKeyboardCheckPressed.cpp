// input_keyboard_check_pressed: the runner's press of a key in this frame, unless the keyboard is
// not allowed on the platform or momentary input was cleared.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_keyboard_check_pressed(_key) {
//  2     __input_initialize();
//  3     if (!global.__input_keyboard_allowed || global.__input_cleared) return false;
//  4     return keyboard_check_pressed(_key);
//  5 }
TWL_SCRIPT(input_keyboard_check_pressed)
{
    return KeyboardEdge(frame, f_keyboard_check_pressed, frame.Arg(0), self, other);
}
