// input_source_detect_input: whether one source shows fresh input in this frame, and (unless told
// otherwise) is free, held by no player. A key counts in the frame it goes down, when some default
// profile binds a key and the key is not ignored; a held mouse button or the wheel counts every
// frame, for the keyboard-and-mouse source and a mouse source alike; a gamepad control in the frame
// it goes down, when some default profile binds a gamepad control. Sticks never count, nor a
// trigger the pad's mapping reads as an axis.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The gamepad controls tested, in order; the two triggers only when the pad reads them as buttons.
const double kControls[] = {
    32769,         32770,         32771,       32772,   // gp_face1 to gp_face4
    gp_padu,       gp_padd,       gp_padl,     gp_padr, // the d-pad
    32773,         32774,                               // gp_shoulderl, gp_shoulderr
    gp_shoulderlb, gp_shoulderrb,                       // the triggers
    32778,         gp_select,     32779,       32780,   // gp_start, gp_select, gp_stickl, gp_stickr
    32889,         32890,         gp_touchpad,          // gp_guide, gp_misc1, gp_touchpad
    32892,         32893,         32894,       32895,   // gp_paddle1 to gp_paddle4
};
static_assert(std::size(kControls) == 23);

// Whether the source is free: not asked when any source will do; asked again at each test.
bool Free(PTObjectBase* self, PTObjectBase* other, const Value& source, bool availableOnly)
{
    return !availableOnly || bool(Call(twl_Script_input_source_is_available, self, other, source));
}

// A mouse button held on the library's pointer, or the wheel turned in this frame.
bool MouseActive(PTObjectBase* self, PTObjectBase* other)
{
    return bool(Call(twl_Script_input_mouse_check, self, other, Real(-1))) ||
           bool(Call(f_mouse_wheel_up, self, other)) || bool(Call(f_mouse_wheel_down, self, other));
}

bool GamepadPressed(PTObjectBase* self, PTObjectBase* other, const Value& slot)
{
    for (double control : kControls) {
        const Value gp = Real(control);
        if ((control == gp_shoulderlb || control == gp_shoulderrb) &&
            Call(twl_Script_input_gamepad_is_axis, self, other, slot, gp))
            continue;
        if (Call(twl_Script_input_gamepad_check_pressed, self, other, slot, gp)) return true;
    }
    return false;
}

} // namespace

//  1 function input_source_detect_input(_source, _available_only = true) {
//  2     switch (_source.__source) {
//  3         case 0:
//  4             if (global.__input_any_keyboard_binding_defined && <free> && keyboard_check_pressed(vk_anykey)
//  5             &&  !__input_key_is_ignored(__input_keyboard_key())) return true;
//  6             if (<free> && <the mouse is active>) return true;
//  7             return false;
//  8         case 1:
//  9             return (<free> && <the mouse is active>);
// 10         case 2:
// 11             if (global.__input_any_gamepad_binding_defined) {
// 12                 var _gamepad = _source.__gamepad;
// 13                 if (input_gamepad_is_connected(_gamepad) && <free>) {
// 14                     <each control of the table, the triggers only when not read as an axis:
// 15                      return true when input_gamepad_check_pressed(_gamepad, control)>
// 16                 }
// 17             }
// 18             return false;
// 19     }
// 20     return false;
// 21 }
TWL_SCRIPT(input_source_detect_input)
{
    const Value source = frame.Arg(0);
    const bool availableOnly = frame.Arg(1).IsUndefined() || bool(frame.Arg(1));
    frame.Line(2);
    const Value kind = Get(source, n___source);
    if (QuietEqual(kind, Int64(kSourceKeyboard))) {
        frame.Line(4);
        if (GetGlobal(n___input_any_keyboard_binding_defined) && Free(self, other, source, availableOnly) &&
            Call(f_keyboard_check_pressed, self, other, Real(vk_anykey)) &&
            (frame.Line(5),
             !Call(twl_Script___input_key_is_ignored, self, other, Call(twl_Script___input_keyboard_key, self, other))))
            return Bool(true);
        frame.Line(6);
        if (Free(self, other, source, availableOnly) && MouseActive(self, other)) return Bool(true);
        frame.Line(7);
        return Bool(false);
    }
    if (QuietEqual(kind, Int64(kSourceMouse))) {
        frame.Line(9);
        return Bool(Free(self, other, source, availableOnly) && MouseActive(self, other));
    }
    if (QuietEqual(kind, Int64(kSourceGamepad))) {
        frame.Line(11);
        if (GetGlobal(n___input_any_gamepad_binding_defined)) {
            frame.Line(12);
            const Value gamepad = Get(source, n___gamepad);
            frame.Line(13);
            if (Call(twl_Script_input_gamepad_is_connected, self, other, gamepad) &&
                Free(self, other, source, availableOnly)) {
                frame.Line(14);
                if (GamepadPressed(self, other, gamepad)) return Bool(true);
            }
        }
        frame.Line(18);
        return Bool(false);
    }
    frame.Line(20);
    return Bool(false);
}
