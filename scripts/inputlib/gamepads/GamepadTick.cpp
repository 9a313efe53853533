// The gamepad's frame (tick of __input_class_gamepad): the XInput triggers recalibrated once a
// trigger is pulled past a quarter, every mapping entry ticked with the scan delay's ready flag,
// and the motor strengths of this frame sent, or zero when none came or the window is in the
// background, so a pad never keeps rumbling unattended.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// A trigger reads past this before the recalibration trusts it.
constexpr double kRecalibrationPull = 0.25;
// A full 8-bit trigger pull as the runner reports it: 255 of 256.
constexpr double kFullTriggerScale = 255;
// The Switch's motors at full strength shake too hard; the strengths are scaled down, at these
// frequencies in hertz.
constexpr double kSwitchStrength = 0.4;
constexpr double kSwitchHighFrequency = 250;
constexpr double kSwitchLowFrequency = 160;

inline const Value& kJoyConLeft = "SwitchJoyConLeft"_s;
inline const Value& kJoyConRight = "SwitchJoyConRight"_s;

} // namespace

//  1 static tick = function() {
//  2     if (scale_trigger && ((gamepad_axis_value(index, 4106) > 0.25) || (gamepad_axis_value(index, 4107) > 0.25))) {
//  3         var _entry = mapping_tw_to_raw[$ string(gp_shoulderlb)]; if (_entry != undefined) _entry.scale = 255;
//  4         _entry = mapping_tw_to_raw[$ string(gp_shoulderrb)]; if (_entry != undefined) _entry.scale = 255;
//  5         scale_trigger = false;
//  6         __input_trace("Recalibrated XInput trigger scale for gamepad ", index);
//  7     }
//  8     var _ready = (current_time > __scan_start_time);
//  9     var _count = array_length(mapping_array);
// 10     var _i = 0; repeat(_count) { mapping_array[_i].tick(index, _ready); ++_i; }
// 11     if (__vibration_support) {
// 12         if (__vibration_received_this_frame && input_window_has_focus()) {
// 13             if (os_type == os_switch) {
// 14                 var _left = 0.4*__vibration_left; var _right = 0.4*__vibration_right;
// 15                 if ((raw_type == "SwitchJoyConLeft") || (raw_type == "SwitchJoyConRight")) {
// 16                     switch_controller_vibrate_hd(index, 0, _right, 250, _left, 160);
// 17                 } else {
// 18                     switch_controller_vibrate_hd(index, 0, _right, 250, _left, 160);
// 19                     switch_controller_vibrate_hd(index, 1, _right, 250, _left, 160);
// 20                 }
// 21             } else {
// 22                 gamepad_set_vibration(index, __vibration_left, __vibration_right);
// 23             }
// 24         } else {
// 25             gamepad_set_vibration(index, 0, 0);
// 26         }
// 27         __vibration_received_this_frame = false;
// 28     }
// 29 };
TWL_SCRIPT(__input_class_gamepad_tick)
{
    const Value index = Get(self, n_index);
    frame.Line(2);
    const Value pull = Real(kRecalibrationPull);
    if (Get(self, n_scale_trigger) &&
        (Call(f_gamepad_axis_value, self, other, index, Real(kRawXInputTriggerLeft)) > pull ||
         Call(f_gamepad_axis_value, self, other, index, Real(kRawXInputTriggerRight)) > pull)) {
        int line = 3;
        for (double trigger : {gp_shoulderlb, gp_shoulderrb}) {
            frame.Line(line++);
            const Value entry = MappingEntry(self, other, Real(trigger));
            if (!entry.IsUndefined()) Set(entry, n_scale, Real(kFullTriggerScale));
        }
        frame.Line(5);
        Set(self, n_scale_trigger, Bool(false));
        frame.Line(6);
        ReportTrace(self, other, kRecalibrated, index);
    }
    frame.Line(8);
    const Value ready = Bool(GetGlobal(n_current_time) > Get(self, n___scan_start_time));
    frame.Line(9);
    const Value entries = Get(self, n_mapping_array);
    const int32_t count = Call(f_array_length, self, other, entries).ToInt32();
    frame.Line(10);
    for (int32_t i = 0; i < count; ++i) CallMember(entries.At(i), n_tick, self, index, ready);
    frame.Line(11);
    if (!Get(self, n___vibration_support)) return Undefined();
    frame.Line(12);
    if (Get(self, n___vibration_received_this_frame) && Call(twl_Script_input_window_has_focus, self, other)) {
        frame.Line(13);
        if (OsTypeIs(kOsSwitch)) {
            frame.Line(14);
            const Value left = Real(kSwitchStrength) * Get(self, n___vibration_left);
            const Value right = Real(kSwitchStrength) * Get(self, n___vibration_right);
            const auto vibrate = [&](double motor) {
                Call(f_switch_controller_vibrate_hd, self, other, index, Real(motor), right, Real(kSwitchHighFrequency),
                     left, Real(kSwitchLowFrequency));
            };
            frame.Line(15);
            const Value rawType = Get(self, n_raw_type);
            if (QuietEqual(rawType, kJoyConLeft) || QuietEqual(rawType, kJoyConRight)) {
                frame.Line(16);
                vibrate(0);
            } else {
                frame.Line(18);
                vibrate(0);
                frame.Line(19);
                vibrate(1);
            }
        } else {
            frame.Line(22);
            Call(f_gamepad_set_vibration, self, other, index, Get(self, n___vibration_left),
                 Get(self, n___vibration_right));
        }
    } else {
        frame.Line(25);
        Call(f_gamepad_set_vibration, self, other, index, Real(0), Real(0));
    }
    frame.Line(27);
    Set(self, n___vibration_received_this_frame, Bool(false));
    return Undefined();
}
