// input_mouse_capture_set and input_mouse_capture_get: the mouse captured (the system tick then
// moves the pointer by the system mouse's movement, which it re-centres) and the multiplier of
// that movement, both stored as given; and the two read back as a new record. Switching capture
// on records the library frame once, so a second switch-on keeps the first frame; the window's
// place is checked at once (macOS lets go of a window off the primary monitor).

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_mouse_capture_set(_state, _sensitivity = 1) {
//  2     __input_initialize();
//  3     if ((os_type != os_windows) && (os_type != os_macosx) && (os_type != os_linux)) { __input_trace("Mouse capture unsupported for this platform"); return; }
//  4     if (_state && !global.__input_mouse_capture) global.__input_mouse_capture_frame = global.__input_frame;
//  5     global.__input_mouse_capture = _state;
//  6     global.__input_mouse_capture_sensitivity = _sensitivity;
//  7     __input_release_multimonitor_cursor();
//  8 }
TWL_SCRIPT(input_mouse_capture_set)
{
    const Value state = frame.Arg(0);
    const Value sensitivity = frame.Arg(1).IsUndefined() ? Real(1) : frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!OsTypeIs(kOsWindows, kOsMacOs, kOsLinux)) {
        ReportTrace(self, other, kCaptureUnsupported);
        return Undefined();
    }
    frame.Line(4);
    if (state && !GetGlobal(n___input_mouse_capture))
        SetGlobal(n___input_mouse_capture_frame, GetGlobal(n___input_frame));
    frame.Line(5);
    SetGlobal(n___input_mouse_capture, state);
    frame.Line(6);
    SetGlobal(n___input_mouse_capture_sensitivity, sensitivity);
    frame.Line(7);
    Call(twl_Script___input_release_multimonitor_cursor, self, other);
    return Undefined();
}

//  1 function input_mouse_capture_get() {
//  2     __input_initialize();
//  3     return { capture: global.__input_mouse_capture, sensitivity: global.__input_mouse_capture_sensitivity };
//  4 }
TWL_SCRIPT(input_mouse_capture_get)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return Struct({{n_capture, GetGlobal(n___input_mouse_capture)},
                   {n_sensitivity, GetGlobal(n___input_mouse_capture_sensitivity)}});
}
