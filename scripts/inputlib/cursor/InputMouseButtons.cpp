// input_mouse_check, input_mouse_check_pressed and input_mouse_check_released: one family over
// the runner's three mouse-button checks. While the platform or the window's regained focus
// blocks the mouse only "no button" (0) is true. Buttons other than left (1), any (-1) and none
// (0) are the runner's answer for device 0, unchanged; those three take the left button from the
// active pointer, where a tap on Windows counts as a left click for one frame.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

enum class Edge { Held, Pressed, Released };

// The runner's check of the family member.
const Function& Builtin(Edge edge)
{
    switch (edge) {
    case Edge::Held:
        return f_device_mouse_check_button;
    case Edge::Pressed:
        return f_device_mouse_check_button_pressed;
    case Edge::Released:
        break;
    }
    return f_device_mouse_check_button_released;
}

// The left button of the active pointer: a touch point's own state, or device 0's with the tap
// click (which a release does not count).
bool Left(PTObjectBase* self, PTObjectBase* other, Edge edge, const Function& check)
{
    const Value pointer = GetGlobal(n___input_pointer_index);
    if (pointer > Real(0)) {
        if (edge == Edge::Held) return bool(Call(check, self, other, pointer, Real(mb_left)));
        return bool(GetGlobal(edge == Edge::Pressed ? n___input_pointer_pressed : n___input_pointer_released));
    }
    const bool device = bool(Call(check, self, other, Real(0), Real(mb_left)));
    const bool tap = bool(GetGlobal(n___input_tap_click));
    return edge == Edge::Released ? device && !tap : device || tap;
}

// Lines 2 to 6 of each member of the family.
Value MouseCheck(Frame& frame, PTObjectBase* self, PTObjectBase* other, Edge edge)
{
    const Value button = frame.Arg(0);
    const Function& check = Builtin(edge);
    frame.Line(2);
    if (!GetGlobal(n___input_mouse_allowed_on_platform) || GetGlobal(n___input_window_focus_block_mouse))
        return Bool(button == Real(mb_none));
    frame.Line(3);
    const bool isLeft = button == Real(mb_left);
    const bool isAny = button == Real(-1);
    const bool isNone = button == Real(mb_none);
    if (!isLeft && !isAny && !isNone) return Call(check, self, other, Real(0), button);
    frame.Line(4);
    const bool left = Left(self, other, edge, check);
    frame.Line(5);
    if (isLeft) return Bool(left);
    if (isAny) return Bool(left || bool(Call(check, self, other, Real(0), Real(-1))));
    return Bool(!left && bool(Call(check, self, other, Real(0), Real(mb_none))));
}

} // namespace

//  1 function input_mouse_check(_button) {
//  2     if (!global.__input_mouse_allowed_on_platform || global.__input_window_focus_block_mouse) return (_button == mb_none);
//  3     if ((_button != mb_left) && (_button != mb_any) && (_button != mb_none)) return device_mouse_check_button(0, _button);
//  4     var _left = (global.__input_pointer_index > 0)? device_mouse_check_button(global.__input_pointer_index, mb_left) : (device_mouse_check_button(0, mb_left) || global.__input_tap_click);
//  5     if (_button == mb_left) return _left;
//  6     return (_button == mb_any)? (_left || device_mouse_check_button(0, mb_any)) : (!_left && device_mouse_check_button(0, mb_none));
//  7 }
TWL_SCRIPT(input_mouse_check)
{
    return MouseCheck(frame, self, other, Edge::Held);
}

//  1 function input_mouse_check_pressed(_button) {
//  2     if (!global.__input_mouse_allowed_on_platform || global.__input_window_focus_block_mouse) return (_button == mb_none);
//  3     if ((_button != mb_left) && (_button != mb_any) && (_button != mb_none)) return device_mouse_check_button_pressed(0, _button);
//  4     var _left = (global.__input_pointer_index > 0)? global.__input_pointer_pressed : (device_mouse_check_button_pressed(0, mb_left) || global.__input_tap_click);
//  5     if (_button == mb_left) return _left;
//  6     return (_button == mb_any)? (_left || device_mouse_check_button_pressed(0, mb_any)) : (!_left && device_mouse_check_button_pressed(0, mb_none));
//  7 }
TWL_SCRIPT(input_mouse_check_pressed)
{
    return MouseCheck(frame, self, other, Edge::Pressed);
}

//  1 function input_mouse_check_released(_button) {
//  2     if (!global.__input_mouse_allowed_on_platform || global.__input_window_focus_block_mouse) return (_button == mb_none);
//  3     if ((_button != mb_left) && (_button != mb_any) && (_button != mb_none)) return device_mouse_check_button_released(0, _button);
//  4     var _left = (global.__input_pointer_index > 0)? global.__input_pointer_released : (device_mouse_check_button_released(0, mb_left) && !global.__input_tap_click);
//  5     if (_button == mb_left) return _left;
//  6     return (_button == mb_any)? (_left || device_mouse_check_button_released(0, mb_any)) : (!_left && device_mouse_check_button_released(0, mb_none));
//  7 }
TWL_SCRIPT(input_mouse_check_released)
{
    return MouseCheck(frame, self, other, Edge::Released);
}
