// Stand-in of the mouse API's button check: whether a button (-1 any) is held on the library's
// pointer, false while the platform or the window's focus blocks the mouse; until the mouse API
// is built, a button outside -1 to 5 is refused.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_mouse_check(_button) {
//  2     if (!global.__input_mouse_allowed_on_platform || global.__input_window_focus_block_mouse) return false;
//  3     if ((_button < -1) || (_button > 5)) __input_error("Mouse button out of range (", _button, ")");
//  4     return device_mouse_check_button(global.__input_pointer_index, _button);
//  5 }
TWL_SCRIPT(input_mouse_check)
{
    const Value button = frame.Arg(0);
    frame.Line(2);
    if (!GetGlobal(n___input_mouse_allowed_on_platform) || GetGlobal(n___input_window_focus_block_mouse))
        return Bool(false);
    frame.Line(3);
    if (!(button >= Real(-1)) || !(button <= Real(5))) {
        ReportError(self, other, kMouseButtonOutOfRange, button, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    return Call(f_device_mouse_check_button, self, other, GetGlobal(n___input_pointer_index), button);
}
