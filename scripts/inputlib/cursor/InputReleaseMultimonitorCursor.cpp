// __input_release_multimonitor_cursor: on macOS a captured mouse is let go while the game window
// is not wholly on the primary (first) monitor, with one trace; elsewhere, and while the mouse is
// free, nothing happens. A list without a single monitor's rectangle tells nothing about where
// the window lies, so the capture then stays as it is.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

// The eight values each monitor has in the list: the window's part on it, then its own rectangle.
constexpr int32_t kValuesPerMonitor = 8;

} // namespace

//  1 function __input_release_multimonitor_cursor() {
//  2     if ((os_type != os_macosx) || !global.__input_mouse_capture) return;
//  3     var _x = window_get_x(); var _y = window_get_y();
//  4     var _w = window_get_width(); var _h = window_get_height();
//  5     var _rects = window_get_visible_rects(_x, _y, _x + _w, _y + _h);
//  6     if (array_length(_rects) < 8) return;
//  7     var _release = (_rects[0] != window_get_x()) || (_rects[1] != window_get_y());
//  8     var _i = 1;
//  9     repeat((array_length(_rects) div 8) - 1) {
// 10         if (_release) break;
// 11         if ((_rects[8*_i] != 0) || (_rects[8*_i + 1] != 0)) _release = true;
// 12         ++_i;
// 13     }
// 14     if (_release) {
// 15         __input_trace("Window outside primary monitor, releasing mouse capture");
// 16         global.__input_mouse_capture = false;
// 17     }
// 18 }
TWL_SCRIPT(__input_release_multimonitor_cursor)
{
    frame.Line(2);
    if (!OsTypeIs(kOsMacOs) || !GetGlobal(n___input_mouse_capture)) return Undefined();
    frame.Line(3);
    const Value x = Call(f_window_get_x, self, other);
    const Value y = Call(f_window_get_y, self, other);
    frame.Line(4);
    const Value w = Call(f_window_get_width, self, other);
    const Value h = Call(f_window_get_height, self, other);
    frame.Line(5);
    const Value rects = Call(f_window_get_visible_rects, self, other, x, y, x + w, y + h);
    frame.Line(6);
    const int32_t length = Call(f_array_length, self, other, rects).ToInt32();
    if (length < kValuesPerMonitor) return Undefined();
    frame.Line(7);
    bool release = rects.At(0) != Call(f_window_get_x, self, other) || rects.At(1) != Call(f_window_get_y, self, other);
    for (int32_t i = 1; i < length / kValuesPerMonitor && !release; ++i) {
        frame.Line(11);
        if (rects.At(kValuesPerMonitor * i) != Real(0) || rects.At(kValuesPerMonitor * i + 1) != Real(0))
            release = true;
    }
    frame.Line(14);
    if (release) {
        frame.Line(15);
        ReportTrace(self, other, kReleasingCapture);
        frame.Line(16);
        SetGlobal(n___input_mouse_capture, Bool(false));
    }
    return Undefined();
}
