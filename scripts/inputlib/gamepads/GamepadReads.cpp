// The gamepad's reads (get_held, get_pressed, get_released, get_value, get_delta and is_axis of
// __input_class_gamepad): from the library's mapping entry of the control when the device has
// the library's mapping, from the runner's own mapping otherwise. Nothing is held and every value
// is 0 while the window lacks focus; the delta answers regardless, as the entries stop changing
// without focus.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

bool IsStickAxis(const Value& gp)
{
    return gp == Real(gp_axislh) || gp == Real(gp_axislv) || gp == Real(gp_axisrh) || gp == Real(gp_axisrv);
}

// Lines 2 to 5 of the three held-state reads: the runner's check, or the entry's member.
Value HeldState(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Function& check, const Name& member)
{
    const Value gp = frame.Arg(0);
    frame.Line(2);
    if (!GetGlobal(n___input_window_focus)) return Bool(false);
    frame.Line(3);
    if (!Get(self, n_custom_mapping)) return Call(check, self, other, Get(self, n_index), gp);
    frame.Line(4);
    const Value entry = MappingEntry(self, other, gp);
    frame.Line(5);
    return entry.IsUndefined() ? Bool(false) : Get(entry, member);
}

} // namespace

//  1 static get_held = function(_gp) {
//  2     if (!__input_window_focus) return false;
//  3     if (!custom_mapping) return gamepad_button_check(index, _gp);
//  4     var _entry = mapping_tw_to_raw[$ string(_gp)];
//  5     return (_entry == undefined) ? false : _entry.held;
//  6 };
TWL_SCRIPT(__input_class_gamepad_get_held)
{
    return HeldState(frame, self, other, f_gamepad_button_check, n_held);
}

//  1 static get_pressed = function(_gp) {
//  2     if (!__input_window_focus) return false;
//  3     if (!custom_mapping) return gamepad_button_check_pressed(index, _gp);
//  4     var _entry = mapping_tw_to_raw[$ string(_gp)];
//  5     return (_entry == undefined) ? false : _entry.press;
//  6 };
TWL_SCRIPT(__input_class_gamepad_get_pressed)
{
    return HeldState(frame, self, other, f_gamepad_button_check_pressed, n_press);
}

//  1 static get_released = function(_gp) {
//  2     if (!__input_window_focus) return false;
//  3     if (!custom_mapping) return gamepad_button_check_released(index, _gp);
//  4     var _entry = mapping_tw_to_raw[$ string(_gp)];
//  5     return (_entry == undefined) ? false : _entry.release;
//  6 };
TWL_SCRIPT(__input_class_gamepad_get_released)
{
    return HeldState(frame, self, other, f_gamepad_button_check_released, n_release);
}

//  1 static get_value = function(_gp) {
//  2     if (!__input_window_focus) return 0;
//  3     if (custom_mapping) {
//  4         var _entry = mapping_tw_to_raw[$ string(_gp)];
//  5         return (_entry == undefined) ? 0 : _entry.value;
//  6     }
//  7     if ((_gp == gp_axislh) || (_gp == gp_axislv) || (_gp == gp_axisrh) || (_gp == gp_axisrv)) return gamepad_axis_value(index, _gp);
//  8     return gamepad_button_check(index, _gp);
//  9 };
TWL_SCRIPT(__input_class_gamepad_get_value)
{
    const Value gp = frame.Arg(0);
    frame.Line(2);
    if (!GetGlobal(n___input_window_focus)) return Real(0);
    frame.Line(3);
    if (Get(self, n_custom_mapping)) {
        frame.Line(4);
        const Value entry = MappingEntry(self, other, gp);
        frame.Line(5);
        return entry.IsUndefined() ? Real(0) : Get(entry, n_value);
    }
    frame.Line(7);
    if (IsStickAxis(gp)) return Call(f_gamepad_axis_value, self, other, Get(self, n_index), gp);
    frame.Line(8);
    return Call(f_gamepad_button_check, self, other, Get(self, n_index), gp);
}

//  1 static get_delta = function(_gp) {
//  2     if (!custom_mapping) return get_value(_gp);
//  3     var _entry = mapping_tw_to_raw[$ string(_gp)];
//  4     return (_entry == undefined) ? 0 : _entry.__value_delta;
//  5 };
TWL_SCRIPT(__input_class_gamepad_get_delta)
{
    const Value gp = frame.Arg(0);
    frame.Line(2);
    if (!Get(self, n_custom_mapping)) return CallOwn(self, n_get_value, gp);
    frame.Line(3);
    const Value entry = MappingEntry(self, other, gp);
    frame.Line(4);
    return entry.IsUndefined() ? Real(0) : Get(entry, n___value_delta);
}

//  1 static is_axis = function(_gp) {
//  2     if (custom_mapping) {
//  3         var _entry = mapping_tw_to_raw[$ string(_gp)];
//  4         return (_entry == undefined) ? false : (_entry.type == 1);
//  5     }
//  6     if ((_gp == gp_shoulderlb) || (_gp == gp_shoulderrb)) return xinput || (os_type == os_ps4) || (os_type == 15) || (os_type == os_ps5) || (os_type == 23) || (os_type == os_ios) || (os_type == 20);
//  7     return (_gp == gp_axislh) || (_gp == gp_axislv) || (_gp == gp_axisrh) || (_gp == gp_axisrv);
//  8 };
TWL_SCRIPT(__input_class_gamepad_is_axis)
{
    const Value gp = frame.Arg(0);
    frame.Line(2);
    if (Get(self, n_custom_mapping)) {
        frame.Line(3);
        const Value entry = MappingEntry(self, other, gp);
        frame.Line(4);
        return Bool(!entry.IsUndefined() && Get(entry, n_type) == Real(kMappingAxis));
    }
    frame.Line(6);
    if (gp == Real(gp_shoulderlb) || gp == Real(gp_shoulderrb)) {
        // xinput is undefined off Windows, and counts as false there.
        const Value xinput = Get(self, n_xinput);
        return Bool((!xinput.IsUndefined() && bool(xinput)) || OsTypeIs(kOsPs4, 15, kOsPs5, 23, kOsIos, 20));
    }
    frame.Line(7);
    return Bool(IsStickAxis(gp));
}
