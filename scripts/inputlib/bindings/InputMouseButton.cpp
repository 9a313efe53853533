// __input_mouse_button: the mouse (or the active touch point) reduced to the one button held now,
// 0 when none is held or the mouse is not to be read.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_mouse_button() {
//  2     if (!global.__input_mouse_allowed_on_platform || global.__input_window_focus_block_mouse) return mb_none;
//  3     if (global.__input_pointer_index > 0) {
//  4         return device_mouse_check_button(global.__input_pointer_index, mb_left) ? mb_left : mb_none;
//  5     }
//  6     if ((os_type == os_windows) || (os_type == os_macosx) || (os_type == os_linux)) {
//  7         if (mouse_button != mb_none) return mouse_button;
//  8         return global.__input_tap_click ? mb_left : mb_none;
//  9     }
// 10     for (var _button = 5; _button >= mb_left; --_button) {    // the highest button held wins
// 11         if (device_mouse_check_button(0, _button)) return _button;
// 12     }
// 13     return mb_none;
// 14 }
TWL_SCRIPT(__input_mouse_button)
{
    frame.Line(2);
    if (!GetGlobal(n___input_mouse_allowed_on_platform) || GetGlobal(n___input_window_focus_block_mouse))
        return Real(mb_none);
    frame.Line(3);
    const Value pointer = GetGlobal(n___input_pointer_index);
    if (pointer > Real(0)) {
        frame.Line(4);
        return Real(Call(f_device_mouse_check_button, self, other, pointer, Real(mb_left)) ? mb_left : mb_none);
    }
    frame.Line(6);
    if (OsTypeIs(kOsWindows, kOsMacOs, kOsLinux)) {
        frame.Line(7);
        const Value held = GetGlobal(n_mouse_button);
        if (held != Real(mb_none)) return held;
        frame.Line(8);
        return Real(GetGlobal(n___input_tap_click) ? mb_left : mb_none);
    }
    frame.Line(10);
    for (double button = 5; button >= mb_left; --button) {
        frame.Line(11);
        if (Call(f_device_mouse_check_button, self, other, Real(0), Real(button))) return Real(button);
    }
    frame.Line(13);
    return Real(mb_none);
}
