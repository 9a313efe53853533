// The gamepad (__input_class_gamepad): one connected slot of the runner, made when the slot
// connects and kept in __input_gamepads until it goes. Discovery names the device from the
// runner and the gamepad databases, recognises a Steam virtual pad and builds the library's
// mapping when the device needs one; the system tick runs it again on a device that changed.
// The methods are shared through the constructor's statics struct; the tick and the reads are
// beside this file, the outputs in GamepadOutputs.cpp.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 28;
// The PS5's vibration mode that passes the motor strengths on as rumble.
constexpr double kPs5RumbleMode = 2;

const MethodMember kMethods[] = {
    {n_discover, twl_Script___input_class_gamepad_discover},
    {n_get_held, twl_Script___input_class_gamepad_get_held},
    {n_get_pressed, twl_Script___input_class_gamepad_get_pressed},
    {n_get_released, twl_Script___input_class_gamepad_get_released},
    {n_get_value, twl_Script___input_class_gamepad_get_value},
    {n_get_delta, twl_Script___input_class_gamepad_get_delta},
    {n_is_axis, twl_Script___input_class_gamepad_is_axis},
    {n_set_mapping, twl_Script___input_class_gamepad_set_mapping},
    {n_tick, twl_Script___input_class_gamepad_tick},
    {n___color_set, twl_Script___input_class_gamepad___color_set},
    {n___vibration_set, twl_Script___input_class_gamepad___vibration_set},
    {n___trigger_effect_apply, twl_Script___input_class_gamepad___trigger_effect_apply},
};

} // namespace

//  1 static discover = function() {
//  2     gamepad_set_axis_deadzone(index, 0);
//  3     if (custom_mapping) {
//  4         custom_mapping = false;
//  5         __input_trace("Warning! Resetting Input's mapping for gamepad ", index);
//  6         mapping_tw_to_raw = {}; mapping_raw_to_tw = {}; mapping_array = [];
//  7     }
//  8     button_count = gamepad_button_count(index);
//  9     axis_count = gamepad_axis_count(index);
// 10     hat_count = gamepad_hat_count(index);
// 11     __input_gamepad_set_vid_pid();
// 12     __input_gamepad_set_description();
// 13     __input_gamepad_find_in_sdl2_database();
// 14     __input_gamepad_set_type();
// 15     __input_gamepad_set_blacklist();
// 16     __input_gamepad_set_virtual();
// 17     __input_gamepad_set_mapping();
// 18     __vibration_support = __input_vibration_allowed_on_platform && ((os_type != os_windows) || xinput);
// 19     if (__vibration_support) {
// 20         if (os_type == os_ps5) ps5_gamepad_set_vibration_mode(index, 2);
// 21         gamepad_set_vibration(index, 0, 0);
// 22     }
// 23     if (__input_gamepad_motion_support) __motion = new __input_class_gamepad_motion(index);
// 24     __input_trace("Gamepad ", index, " discovered, type = \"", simple_type, "\" (", raw_type, ", guessed=", guessed_type, "), description = \"", description, "\" (vendor=", vendor, ", product=", product, ")");
// 25 };
TWL_SCRIPT(__input_class_gamepad_discover)
{
    const Value index = Get(self, n_index);
    frame.Line(2);
    Call(f_gamepad_set_axis_deadzone, self, other, index, Real(0));
    frame.Line(3);
    if (Get(self, n_custom_mapping)) {
        frame.Line(4);
        Set(self, n_custom_mapping, Bool(false));
        frame.Line(5);
        ReportTrace(self, other, kResettingMapping, index);
        frame.Line(6);
        Set(self, n_mapping_tw_to_raw, Struct({}));
        Set(self, n_mapping_raw_to_tw, Struct({}));
        Set(self, n_mapping_array, Array());
    }
    frame.Line(8);
    Set(self, n_button_count, Call(f_gamepad_button_count, self, other, index));
    frame.Line(9);
    Set(self, n_axis_count, Call(f_gamepad_axis_count, self, other, index));
    frame.Line(10);
    Set(self, n_hat_count, Call(f_gamepad_hat_count, self, other, index));
    const CompiledFunction steps[] = {twl_Script___input_gamepad_set_vid_pid,
                                      twl_Script___input_gamepad_set_description,
                                      twl_Script___input_gamepad_find_in_sdl2_database,
                                      twl_Script___input_gamepad_set_type,
                                      twl_Script___input_gamepad_set_blacklist,
                                      twl_Script___input_gamepad_set_virtual,
                                      twl_Script___input_gamepad_set_mapping};
    int line = 11;
    for (CompiledFunction step : steps) {
        frame.Line(line++);
        Call(step, self, other);
    }
    frame.Line(18);
    const bool vibrates = GetGlobal(n___input_vibration_allowed_on_platform) &&
                          (!OsTypeIs(kOsWindows) || bool(Get(self, n_xinput)));
    Set(self, n___vibration_support, Bool(vibrates));
    frame.Line(19);
    if (vibrates) {
        frame.Line(20);
        if (OsTypeIs(kOsPs5)) Call(f_ps5_gamepad_set_vibration_mode, self, other, index, Real(kPs5RumbleMode));
        frame.Line(21);
        Call(f_gamepad_set_vibration, self, other, index, Real(0), Real(0));
    }
    frame.Line(23);
    if (GetGlobal(n___input_gamepad_motion_support))
        Set(self, n___motion, New(twl_Script___input_class_gamepad_motion, self, other, index));
    frame.Line(24);
    ReportTrace(self, other, kGamepadCapital, index, kDiscoveredType, Get(self, n_simple_type), kQuoteOpen,
                Get(self, n_raw_type), kGuessed, Get(self, n_guessed_type), kDescriptionIs, Get(self, n_description),
                kQuoteVendor, Get(self, n_vendor), kProductIs, Get(self, n_product), kCloseBracket);
    return Undefined();
}

//  1 function __input_class_gamepad(_index) constructor {
//  2     static discover = function() { ... };   (and the eleven other methods, lines 2 to 13)
// 14     index = _index;
// 15     description = gamepad_get_description(_index);
// 16     guid = gamepad_get_guid(_index);
// 17     xinput = undefined;
// 18     raw_type = undefined;
// 19     simple_type = undefined;
// 20     sdl2_definition = undefined;
// 21     guessed_type = false;
// 22     blacklisted = false;
// 23     scale_trigger = false;
// 24     vendor = undefined;
// 25     product = undefined;
// 26     custom_mapping = false;
// 27     mac_cleared_mapping = false;
// 28     button_count = undefined;
// 29     axis_count = undefined;
// 30     hat_count = undefined;
// 31     __steam_handle_index = undefined;
// 32     __steam_handle = undefined;
// 33     __vibration_support = false;
// 34     __vibration_left = 0;
// 35     __vibration_right = 0;
// 36     __vibration_received_this_frame = false;
// 37     __motion = undefined;
// 38     mapping_tw_to_raw = {};
// 39     mapping_raw_to_tw = {};
// 40     mapping_array = [];
// 41     __scan_start_time = current_time + 250;
// 42     discover();
// 43 }
TWL_CONSTRUCTOR(__input_class_gamepad)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    const Value index = frame.Arg(0);
    const Value no = Bool(false);
    const Value none = Undefined();
    frame.Line(14);
    Set(self, n_index, index);
    frame.Line(15);
    Set(self, n_description, Call(f_gamepad_get_description, self, other, index));
    frame.Line(16);
    Set(self, n_guid, Call(f_gamepad_get_guid, self, other, index));
    // Lines 17 to 37, one member each.
    const std::pair<const Name*, Value> members[] = {
        {&n_xinput, none},
        {&n_raw_type, none},
        {&n_simple_type, none},
        {&n_sdl2_definition, none},
        {&n_guessed_type, no},
        {&n_blacklisted, no},
        {&n_scale_trigger, no},
        {&n_vendor, none},
        {&n_product, none},
        {&n_custom_mapping, no},
        {&n_mac_cleared_mapping, no},
        {&n_button_count, none},
        {&n_axis_count, none},
        {&n_hat_count, none},
        {&n___steam_handle_index, none},
        {&n___steam_handle, none},
        {&n___vibration_support, no},
        {&n___vibration_left, Real(0)},
        {&n___vibration_right, Real(0)},
        {&n___vibration_received_this_frame, no},
        {&n___motion, none},
    };
    int line = 17;
    for (const auto& [name, value] : members) {
        frame.Line(line++);
        Set(self, *name, value);
    }
    frame.Line(38);
    Set(self, n_mapping_tw_to_raw, Struct({}));
    frame.Line(39);
    Set(self, n_mapping_raw_to_tw, Struct({}));
    frame.Line(40);
    Set(self, n_mapping_array, Array());
    frame.Line(41);
    Set(self, n___scan_start_time, GetGlobal(n_current_time) + Real(kScanDelay));
    frame.Line(42);
    CallOwn(self, n_discover);
    return Undefined();
}
