// Stand-in of __input_release_multimonitor_cursor until the cursor and mouse part is built: the
// runner's window is taken to lie on the primary monitor, so capture is never released here
// (and nothing is looked at while capture is off).

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_release_multimonitor_cursor() {
//  2     if (!global.__input_mouse_capture) return;
//  3 }
TWL_SCRIPT(__input_release_multimonitor_cursor)
{
    frame.Line(2);
    return Undefined();
}
