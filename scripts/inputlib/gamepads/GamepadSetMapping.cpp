// A control of the gamepad's library mapping (set_mapping of __input_class_gamepad): the first
// one takes the device off the runner's own mapping, so that the raw controls the entries name
// read as the device reports them; on macOS the runner's cleared mapping leaves its buttons and
// axes numbered after the hats, and the raw index follows.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Where macOS numbers a device's axes and buttons once its runner mapping is cleared.
constexpr double kMacAxisShift = 6;
constexpr double kMacButtonShift = 17;

} // namespace

//  1 static set_mapping = function(_gp, _raw, _type, _sdl_name) {
//  2     if (!custom_mapping) {
//  3         custom_mapping = true;
//  4         if ((os_type == os_macosx) || (os_type == os_linux) || (os_type == os_windows) || (os_type == os_android)) {
//  5             if (os_type == os_macosx) {
//  6                 var _mapping = gamepad_get_mapping(index);
//  7                 if ((_mapping != "") && (_mapping != "no mapping")) {
//  8                     __input_trace("Gamepad ", index, " has a custom mapping, clearing Tarnwick's native mapping string");
//  9                     mac_cleared_mapping = true;
// 10                 }
// 11                 gamepad_test_mapping(index, gamepad_get_guid(index) + "," + gamepad_get_description(index) + ",");
// 12             } else {
// 13                 __input_trace("Gamepad ", index, " has a custom mapping, clearing Tarnwick's native mapping string");
// 14                 gamepad_remove_mapping(index);
// 15             }
// 16         } else if ((os_type == 15) || (os_type == 23) || (os_type == os_ps4) || (os_type == os_ps5) || (os_type == os_switch)) {
// 17         } else {
// 18             __input_trace("Gamepad ", index, " cannot remove Tarnwick's native mapping string, this feature is not supported by Input on this platform");
// 19         }
// 20     }
// 21     if (mac_cleared_mapping && (os_type == os_macosx)) {
// 22         if (_type == 1) _raw += 6; else if (_type == 0) _raw += 17;
// 23     }
// 24     var _entry = new __input_class_gamepad_mapping(_gp, _raw, _type, _sdl_name);
// 25     mapping_tw_to_raw[$ string(_gp)] = _entry;
// 26     if (_raw != undefined) mapping_raw_to_tw[$ string(_raw)] = _entry;
// 27     array_push(mapping_array, _entry);
// 28     return _entry;
// 29 };
TWL_SCRIPT(__input_class_gamepad_set_mapping)
{
    const Value gp = frame.Arg(0);
    Value raw = frame.Arg(1);
    const Value type = frame.Arg(2);
    const Value index = Get(self, n_index);
    frame.Line(2);
    if (!Get(self, n_custom_mapping)) {
        frame.Line(3);
        Set(self, n_custom_mapping, Bool(true));
        frame.Line(4);
        if (OsTypeIs(kOsMacOs, kOsLinux, kOsWindows, kOsAndroid)) {
            frame.Line(5);
            if (OsTypeIs(kOsMacOs)) {
                frame.Line(6);
                const Value mapping = Call(f_gamepad_get_mapping, self, other, index);
                frame.Line(7);
                if (!QuietEqual(mapping, ""_s) && !QuietEqual(mapping, kNoMapping)) {
                    frame.Line(8);
                    ReportTrace(self, other, kGamepadCapital, index, kClearingNativeMapping);
                    frame.Line(9);
                    Set(self, n_mac_cleared_mapping, Bool(true));
                }
                frame.Line(11);
                Call(f_gamepad_test_mapping, self, other, index,
                     Call(f_gamepad_get_guid, self, other, index) + kCellSeparator +
                         Call(f_gamepad_get_description, self, other, index) + kCellSeparator);
            } else {
                frame.Line(13);
                ReportTrace(self, other, kGamepadCapital, index, kClearingNativeMapping);
                frame.Line(14);
                Call(f_gamepad_remove_mapping, self, other, index);
            }
        } else if (frame.Line(16), !OsTypeIs(15, 23, kOsPs4, kOsPs5, kOsSwitch)) {
            frame.Line(18);
            ReportTrace(self, other, kGamepadCapital, index, kCannotRemoveNativeMapping);
        }
    }
    frame.Line(21);
    if (Get(self, n_mac_cleared_mapping) && OsTypeIs(kOsMacOs)) {
        frame.Line(22);
        if (type == Real(kMappingAxis))
            raw += Real(kMacAxisShift);
        else if (type == Real(kMappingButton))
            raw += Real(kMacButtonShift);
    }
    frame.Line(24);
    const Value entry = New(twl_Script___input_class_gamepad_mapping, self, other, gp, raw, type, frame.Arg(3));
    frame.Line(25);
    SetByName(Get(self, n_mapping_tw_to_raw), Call(f_string, self, other, gp), entry);
    frame.Line(26);
    if (!raw.IsUndefined()) SetByName(Get(self, n_mapping_raw_to_tw), Call(f_string, self, other, raw), entry);
    frame.Line(27);
    Call(f_array_push, self, other, Get(self, n_mapping_array), entry);
    frame.Line(28);
    return entry;
}
