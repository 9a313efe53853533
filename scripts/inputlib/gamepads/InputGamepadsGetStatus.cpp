// input_gamepads_get_status: the library's gamepad status record itself (not a copy), which the
// system tick updates in place every frame.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gamepads_get_status() {
//  2     return global.__input_gamepads_status;
//  3 }
TWL_SCRIPT(input_gamepads_get_status)
{
    frame.Line(2);
    return GetGlobal(n___input_gamepads_status);
}
