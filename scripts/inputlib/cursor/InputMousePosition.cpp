// input_mouse_x, _y, _dx, _dy and input_mouse_moved: the pointer as the last system tick sampled
// it, in the mouse functions' own coordinate space; and input_mouse_in_bounds, asked of the runner
// at the moment of the call: whether the pointer lies over the window's client area.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

// Line 2 of the four readers: the pointer array's entry for the mouse functions' space.
Value InMouseSpace(Frame& frame, const Name& array)
{
    frame.Line(2);
    return GetGlobal(array).At(GetGlobal(n___input_pointer_coord_space));
}

} // namespace

//  1 function input_mouse_x() {
//  2     return global.__input_pointer_x[global.__input_pointer_coord_space];
//  3 }
TWL_SCRIPT(input_mouse_x)
{
    return InMouseSpace(frame, n___input_pointer_x);
}

//  1 function input_mouse_y() {
//  2     return global.__input_pointer_y[global.__input_pointer_coord_space];
//  3 }
TWL_SCRIPT(input_mouse_y)
{
    return InMouseSpace(frame, n___input_pointer_y);
}

//  1 function input_mouse_dx() {
//  2     return global.__input_pointer_dx[global.__input_pointer_coord_space];
//  3 }
TWL_SCRIPT(input_mouse_dx)
{
    return InMouseSpace(frame, n___input_pointer_dx);
}

//  1 function input_mouse_dy() {
//  2     return global.__input_pointer_dy[global.__input_pointer_coord_space];
//  3 }
TWL_SCRIPT(input_mouse_dy)
{
    return InMouseSpace(frame, n___input_pointer_dy);
}

//  1 function input_mouse_moved() {
//  2     return global.__input_pointer_moved;
//  3 }
TWL_SCRIPT(input_mouse_moved)
{
    frame.Line(2);
    return GetGlobal(n___input_pointer_moved);
}

//  1 function input_mouse_in_bounds() {
//  2     if (os_type == os_windows) {
//  3         var _x = display_mouse_get_x() - window_get_x();
//  4         var _y = display_mouse_get_y() - window_get_y();
//  5     } else {
//  6         var _x = device_mouse_raw_x(global.__input_pointer_index);
//  7         var _y = device_mouse_raw_y(global.__input_pointer_index);
//  8     }
//  9     return ((_x >= 0) && (_x < window_get_width()) && (_y >= 0) && (_y < window_get_height()));
// 10 }
TWL_SCRIPT(input_mouse_in_bounds)
{
    Value x;
    Value y;
    frame.Line(2);
    if (OsTypeIs(kOsWindows)) {
        frame.Line(3);
        x = Call(f_display_mouse_get_x, self, other) - Call(f_window_get_x, self, other);
        frame.Line(4);
        y = Call(f_display_mouse_get_y, self, other) - Call(f_window_get_y, self, other);
    } else {
        const Value pointer = GetGlobal(n___input_pointer_index);
        frame.Line(6);
        x = Call(f_device_mouse_raw_x, self, other, pointer);
        frame.Line(7);
        y = Call(f_device_mouse_raw_y, self, other, pointer);
    }
    frame.Line(9);
    return Bool(x >= Real(0) && x < Call(f_window_get_width, self, other) && y >= Real(0) &&
                y < Call(f_window_get_height, self, other));
}
