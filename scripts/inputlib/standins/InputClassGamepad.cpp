// Stand-in of the gamepad (__input_class_gamepad) until the gamepad subsystem is built: a slot's
// identity and control counts as the runner reports them, read through the runner's gamepad
// built-ins in the runner's own mapping (no SDL2 remapping, no database, no type). Its tick keeps
// each control's value of this tick and the one before, for the deltas, and sends the motor
// strengths set this frame; the colour and trigger outputs are the stand-ins beside it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr double gp_first = 32769;
constexpr double gp_last = 32788;
constexpr double gp_extended_first = 32889;
constexpr double gp_extended_last = 32895;

bool IsStickAxis(const Value& gp)
{
    return gp >= Real(gp_axislh) && gp <= Real(gp_axisrv);
}

// Each control the library names, in order.
template <class Use>
void ForEachControl(Use&& use)
{
    for (double gp = gp_first; gp <= gp_last; ++gp) use(Real(gp));
    for (double gp = gp_extended_first; gp <= gp_extended_last; ++gp) use(Real(gp));
}

const MethodMember kMethods[] = {
    {n_discover, twl_Script___input_class_gamepad_discover},
    {n_get_held, twl_Script___input_class_gamepad_get_held},
    {n_get_pressed, twl_Script___input_class_gamepad_get_pressed},
    {n_get_value, twl_Script___input_class_gamepad_get_value},
    {n_get_delta, twl_Script___input_class_gamepad_get_delta},
    {n_is_axis, twl_Script___input_class_gamepad_is_axis},
    {n_tick, twl_Script___input_class_gamepad_tick},
    {n___color_set, twl_Script___input_class_gamepad___color_set},
    {n___vibration_set, twl_Script___input_class_gamepad___vibration_set},
    {n___trigger_effect_apply, twl_Script___input_class_gamepad___trigger_effect_apply},
};

} // namespace

//  1 static discover = function() {
//  2     description = gamepad_get_description(index);
//  3     guid = gamepad_get_guid(index);
//  4     xinput = (index < 4);
//  5     button_count = gamepad_button_count(index); axis_count = gamepad_axis_count(index); hat_count = gamepad_hat_count(index);
//  6 };
TWL_SCRIPT(__input_class_gamepad_discover)
{
    const Value index = Get(self, n_index);
    frame.Line(2);
    Set(self, n_description, Call(f_gamepad_get_description, self, other, index));
    frame.Line(3);
    Set(self, n_guid, Call(f_gamepad_get_guid, self, other, index));
    frame.Line(4);
    Set(self, n_xinput, Bool(index < Real(4)));
    frame.Line(5);
    Set(self, n_button_count, Call(f_gamepad_button_count, self, other, index));
    Set(self, n_axis_count, Call(f_gamepad_axis_count, self, other, index));
    Set(self, n_hat_count, Call(f_gamepad_hat_count, self, other, index));
    return Undefined();
}

//  1 static get_held = function(_gp) { return gamepad_button_check(index, _gp); };
TWL_SCRIPT(__input_class_gamepad_get_held)
{
    frame.Line(1);
    return Call(f_gamepad_button_check, self, other, Get(self, n_index), frame.Arg(0));
}

//  1 static get_pressed = function(_gp) { return gamepad_button_check_pressed(index, _gp); };
TWL_SCRIPT(__input_class_gamepad_get_pressed)
{
    frame.Line(1);
    return Call(f_gamepad_button_check_pressed, self, other, Get(self, n_index), frame.Arg(0));
}

//  1 static get_value = function(_gp) { return is_axis(_gp) ? gamepad_axis_value(index, _gp) : gamepad_button_value(index, _gp); };
TWL_SCRIPT(__input_class_gamepad_get_value)
{
    const Value gp = frame.Arg(0);
    frame.Line(1);
    return Call(IsStickAxis(gp) ? f_gamepad_axis_value : f_gamepad_button_value, self, other, Get(self, n_index), gp);
}

//  1 static get_delta = function(_gp) { return (__value_now[$ string(_gp)] ?? 0) - (__value_before[$ string(_gp)] ?? 0); };
TWL_SCRIPT(__input_class_gamepad_get_delta)
{
    const Value key = Call(f_string, self, other, frame.Arg(0));
    frame.Line(1);
    const Value now = GetByName(Get(self, n___value_now), key);
    const Value before = GetByName(Get(self, n___value_before), key);
    return (now.IsUndefined() ? Real(0) : now) - (before.IsUndefined() ? Real(0) : before);
}

//  1 static is_axis = function(_gp) { return (_gp >= gp_axislh) && (_gp <= gp_axisrv); };
TWL_SCRIPT(__input_class_gamepad_is_axis)
{
    frame.Line(1);
    return Bool(IsStickAxis(frame.Arg(0)));
}

//  1 static tick = function() {
//  2     __value_before = __value_now;
//  3     __value_now = {}; <each control's get_value under its constant's text>
//  4     if (__vibration_received_this_frame) {
//  5         gamepad_set_vibration(index, __vibration_left, __vibration_right);
//  6         __vibration_received_this_frame = false;
//  7     }
//  8 };
TWL_SCRIPT(__input_class_gamepad_tick)
{
    frame.Line(2);
    Set(self, n___value_before, Get(self, n___value_now));
    frame.Line(3);
    const Value now = Struct({});
    ForEachControl(
        [&](const Value& gp) { SetByName(now, Call(f_string, self, other, gp), CallOwn(self, n_get_value, gp)); });
    Set(self, n___value_now, now);
    frame.Line(4);
    if (Get(self, n___vibration_received_this_frame)) {
        frame.Line(5);
        Call(f_gamepad_set_vibration, self, other, Get(self, n_index), Get(self, n___vibration_left),
             Get(self, n___vibration_right));
        frame.Line(6);
        Set(self, n___vibration_received_this_frame, Bool(false));
    }
    return Undefined();
}

//  1 function __input_class_gamepad(_index) constructor {
//  2     static discover = function() { ... };   (and the nine other methods, lines 2 to 11)
// 12     index = _index;
// 13     description = undefined; guid = undefined; xinput = undefined;
// 14     button_count = undefined; axis_count = undefined; hat_count = undefined;
// 15     mapping_tw_to_raw = {};
// 16     __vibration_left = 0; __vibration_right = 0; __vibration_received_this_frame = false;
// 17     __value_now = {}; __value_before = {};
// 18     __connection_time = current_time;
// 19     discover();
// 20 }
TWL_CONSTRUCTOR(__input_class_gamepad)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(12);
    Set(self, n_index, frame.Arg(0));
    frame.Line(13);
    Set(self, n_description, Undefined());
    Set(self, n_guid, Undefined());
    Set(self, n_xinput, Undefined());
    frame.Line(14);
    Set(self, n_button_count, Undefined());
    Set(self, n_axis_count, Undefined());
    Set(self, n_hat_count, Undefined());
    frame.Line(15);
    Set(self, n_mapping_tw_to_raw, Struct({}));
    frame.Line(16);
    Set(self, n___vibration_left, Real(0));
    Set(self, n___vibration_right, Real(0));
    Set(self, n___vibration_received_this_frame, Bool(false));
    frame.Line(17);
    Set(self, n___value_now, Struct({}));
    Set(self, n___value_before, Struct({}));
    frame.Line(18);
    Set(self, n___connection_time, GetGlobal(n_current_time));
    frame.Line(19);
    CallOwn(self, n_discover);
    return Undefined();
}
