// input_window_has_focus: whether the game window has the input focus as the library sees it,
// 1 or 0: its focus flag is set and the runner registered no pause event for the frame.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_window_has_focus() {
//  2     if (!global.__input_window_focus) return 0;
//  3     return os_is_paused()? 0 : 1;
//  4 }
TWL_SCRIPT(input_window_has_focus)
{
    frame.Line(2);
    if (!GetGlobal(n___input_window_focus)) return Real(0);
    frame.Line(3);
    return Real(bool(Call(f_os_is_paused, self, other)) ? 0 : 1);
}
