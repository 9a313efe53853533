// The gamepad's outputs (__vibration_set, __color_set and __trigger_effect_apply of
// __input_class_gamepad): the motor strengths wait for the next tick, which sends them only with
// focus; the light and the adaptive triggers go through Steam Input when the library uses it, and
// through the consoles' own calls otherwise. On this runner's platform without Steam Input the
// light is not sent and no trigger takes an effect.

#include "inputlib/gamepads/InputGamepadsInternal.h"

#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

//  1 static __vibration_set = function(_left, _right) {
//  2     __vibration_left = _left;
//  3     __vibration_right = _right;
//  4     __vibration_received_this_frame = true;
//  5 };
TWL_SCRIPT(__input_class_gamepad___vibration_set)
{
    frame.Line(2);
    Set(self, n___vibration_left, frame.Arg(0));
    frame.Line(3);
    Set(self, n___vibration_right, frame.Arg(1));
    frame.Line(4);
    Set(self, n___vibration_received_this_frame, Bool(true));
    return Undefined();
}

//  1 static __color_set = function(_color) {
//  2     if (__input_using_steamworks) {
//  3         var _flags = steam_input_led_flag_set_color;
//  4         if (_color == undefined) { _color = 0; _flags = steam_input_led_flag_restore_user_default; }
//  5         if (is_numeric(__steam_handle)) steam_input_set_led_color(__steam_handle, _color, _flags);
//  6         return;
//  7     }
//  8     if ((os_type == os_ps4) || (os_type == os_ps5)) {
//  9         if (_color == undefined) {
// 10             if (os_type == os_ps4) ps4_gamepad_reset_color(index); else ps5_gamepad_reset_color(index);
// 11             return;
// 12         }
// 13         gamepad_set_color(index, _color);
// 14     }
// 15 };
TWL_SCRIPT(__input_class_gamepad___color_set)
{
    Value color = frame.Arg(0);
    frame.Line(2);
    if (GetGlobal(n___input_using_steamworks)) {
        frame.Line(3);
        Value flags = Get(self, n_steam_input_led_flag_set_color);
        frame.Line(4);
        if (color.IsUndefined()) {
            color = Real(0);
            flags = Get(self, n_steam_input_led_flag_restore_user_default);
        }
        frame.Line(5);
        const Value handle = Get(self, n___steam_handle);
        if (Call(f_is_numeric, self, other, handle))
            CallSteam(self, other, n_steam_input_set_led_color, handle, color, flags);
        frame.Line(6);
        return Undefined();
    }
    frame.Line(8);
    if (OsTypeIs(kOsPs4, kOsPs5)) {
        const Value index = Get(self, n_index);
        frame.Line(9);
        if (color.IsUndefined()) {
            frame.Line(10);
            Call(OsTypeIs(kOsPs4) ? f_ps4_gamepad_reset_color : f_ps5_gamepad_reset_color, self, other, index);
            frame.Line(11);
            return Undefined();
        }
        frame.Line(13);
        Call(f_gamepad_set_color, self, other, index, color);
    }
    return Undefined();
}

//  1 static __trigger_effect_apply = function(_trigger, _effect, _strength) {
//  2     var _slot = 1;
//  3     if (_trigger == gp_shoulderlb) _slot = 0;
//  4     else if (_trigger != gp_shoulderrb) __input_error("Value ", _trigger, " not a gamepad trigger");
//  5     if (os_type == os_ps5) return _effect.__apply_ps5(index, _trigger, _strength);
//  6     if (__input_using_steamworks) {
//  7         var _command = { mode: steam_input_sce_pad_trigger_effect_mode_off, command_data: {} };
//  8         var _commands = [_command, _command];
//  9         _command.mode = global.__input_steam_trigger_mode[$ string(_effect.__mode)];
// 10         var _params = variable_clone(_effect.__params);
// 11         if (variable_struct_exists(_params, "strength")) _params.strength *= _strength;
// 12         else if (variable_struct_exists(_params, "amplitude")) _params.amplitude *= _strength;
// 13         _command.command_data[$ _effect.__mode_name + "_param"] = _params;
// 14         var _struct = { command: _commands, trigger_mask: steam_input_sce_pad_trigger_effect_trigger_mask_l2 };
// 15         if (_slot == 1) _struct.trigger_mask = steam_input_sce_pad_trigger_effect_trigger_mask_r2;
// 16         if (!is_numeric(__steam_handle)) return false;
// 17         return steam_input_set_dualsense_trigger_effect(__steam_handle, _struct);
// 18     }
// 19     return false;
// 20 };
TWL_SCRIPT(__input_class_gamepad___trigger_effect_apply)
{
    const Value trigger = frame.Arg(0);
    const Value effect = frame.Arg(1);
    const Value strength = frame.Arg(2);
    frame.Line(2);
    double slot = 1;
    frame.Line(3);
    if (QuietEqual(trigger, Real(gp_shoulderlb)))
        slot = 0;
    else if (frame.Line(4), !QuietEqual(trigger, Real(gp_shoulderrb)))
        ReportError(self, other, kValuePart, trigger, kNotAGamepadTrigger);
    frame.Line(5);
    if (OsTypeIs(kOsPs5)) return CallMember(effect, n___apply_ps5, self, Get(self, n_index), trigger, strength);
    frame.Line(6);
    if (!GetGlobal(n___input_using_steamworks)) {
        frame.Line(19);
        return Bool(false);
    }
    frame.Line(7);
    const Value command = Struct(
        {{n_mode, Get(self, n_steam_input_sce_pad_trigger_effect_mode_off)}, {n_command_data, Struct({})}});
    frame.Line(8);
    const Value commands = Array(command, command);
    frame.Line(9);
    Set(command, n_mode,
        GetByName(GetGlobal(n___input_steam_trigger_mode), Call(f_string, self, other, Get(effect, n___mode))));
    frame.Line(10);
    // A copy, so that the effect keeps its own values for the next application.
    const Value source = Get(effect, n___params);
    const Value params = Struct({});
    const Value names = Call(f_variable_struct_get_names, self, other, source);
    for (int32_t i = 0; Real(i) < Call(f_array_length, self, other, names); ++i)
        SetByName(params, names.At(i), GetByName(source, names.At(i)));
    frame.Line(11);
    if (Call(f_variable_struct_exists, self, other, params, kStrengthName))
        Set(params, n_strength, Get(params, n_strength) * strength);
    else if (frame.Line(12), Call(f_variable_struct_exists, self, other, params, kAmplitudeName))
        Set(params, n_amplitude, Get(params, n_amplitude) * strength);
    frame.Line(13);
    SetByName(Get(command, n_command_data), Get(effect, n___mode_name) + kParamSuffix, params);
    frame.Line(14);
    const Value order = Struct(
        {{n_command, commands}, {n_trigger_mask, Get(self, n_steam_input_sce_pad_trigger_effect_trigger_mask_l2)}});
    frame.Line(15);
    if (slot == 1) Set(order, n_trigger_mask, Get(self, n_steam_input_sce_pad_trigger_effect_trigger_mask_r2));
    frame.Line(16);
    const Value handle = Get(self, n___steam_handle);
    if (!Call(f_is_numeric, self, other, handle)) return Bool(false);
    frame.Line(17);
    return CallSteam(self, other, n_steam_input_set_dualsense_trigger_effect, handle, order);
}
