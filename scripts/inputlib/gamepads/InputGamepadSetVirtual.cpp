// The Steam virtual pad's recognition (__input_gamepad_set_virtual), a step of the gamepad's
// discovery: a pad through which Steam Input relays a physical controller (an XInput pad on
// Windows; on Linux one Steam names "Valve Streaming Gamepad" or whose GUID is Steam's) takes
// Steam's handle of its controller, and Steam's name and types for it. Any unusable answer of
// Steam's ends the step, keeping what it wrote before.
//
// On Linux the Steam index of a virtual pad is its position among the virtual pads of the slots
// up to its own; a pad that is no virtual pad itself takes no handle, whatever the slots below it
// hold.

#include "inputlib/gamepads/InputGamepadsInternal.h"

#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

namespace {

inline const Value& kSteamStreamingGamepad = "Valve Streaming Gamepad"_s;
inline const Value& kSteamGuidFc11 = "03000000de280000fc11"_s;
inline const Value& kSteamGuidFf11 = "03000000de280000ff11"_s;

bool IsSteamVirtualSlot(PTObjectBase* self, PTObjectBase* other, const Value& slot)
{
    return QuietEqual(Call(f_gamepad_get_description, self, other, slot), kSteamStreamingGamepad) ||
           bool(Call(twl_Script___input_string_contains, self, other, Call(f_gamepad_get_guid, self, other, slot),
                     kSteamGuidFc11, kSteamGuidFf11));
}

} // namespace

//  1 function __input_gamepad_set_virtual() {
//  2     if (!__input_using_steamworks) return;
//  3     var _virtual = (os_type == os_windows) && xinput;
//  4     var _steam_index = index;
//  5     if (os_type == os_linux) {
//  6         _steam_index = -1;
//  7         _virtual = false;
//  8         for (var _i = 0; _i <= index; _i++) {
//  9             var _is_virtual = (gamepad_get_description(_i) == "Valve Streaming Gamepad") || __input_string_contains(gamepad_get_guid(_i), "03000000de280000fc11", "03000000de280000ff11");
// 10             if (_is_virtual) _steam_index++;
// 11             if (_i == index) _virtual = _is_virtual;
// 12         }
// 13     }
// 14     __steam_handle = steam_input_get_controller_for_gamepad_index(_steam_index);
// 15     if (!_virtual || !is_numeric(__steam_handle) || (__steam_handle <= 0)) {
// 16         __steam_handle = undefined;
// 17         return;
// 18     }
// 19     __steam_handle_index = steam_input_get_gamepad_index_for_controller(__steam_handle);
// 20     if (__steam_handle_index == -1) return;
// 21     var _type = steam_input_get_input_type_for_handle(__steam_handle);
// 22     if (!is_numeric(_type) || (_type < 0)) return;
// 23     var _description = variable_struct_get(global.__input_steam_type_to_name, string(_type));
// 24     if (_description == undefined) return;
// 25     var _raw_type = variable_struct_get(global.__input_steam_type_to_raw, string(_type));
// 26     if (_raw_type == undefined) return;
// 27     var _simple_type = variable_struct_get(global.__input_simple_type_lookup, _raw_type);
// 28     if (_simple_type == undefined) return;
// 29     description = _description;
// 30     raw_type = _raw_type;
// 31     simple_type = _simple_type;
// 32 }
TWL_SCRIPT(__input_gamepad_set_virtual)
{
    frame.Line(2);
    if (!GetGlobal(n___input_using_steamworks)) return Undefined();
    const Value index = Get(self, n_index);
    frame.Line(3);
    // xinput is undefined off Windows and is not read there.
    bool isVirtual = OsTypeIs(kOsWindows) && bool(Get(self, n_xinput));
    frame.Line(4);
    Value steamIndex = index;
    frame.Line(5);
    if (OsTypeIs(kOsLinux)) {
        frame.Line(6);
        steamIndex = Real(-1);
        frame.Line(7);
        isVirtual = false;
        frame.Line(8);
        for (int32_t i = 0; Real(i) <= index; ++i) {
            frame.Line(9);
            const bool slotVirtual = IsSteamVirtualSlot(self, other, Real(i));
            frame.Line(10);
            if (slotVirtual) steamIndex += Real(1);
            frame.Line(11);
            if (Real(i) == index) isVirtual = slotVirtual;
        }
    }
    frame.Line(14);
    Set(self, n___steam_handle, CallSteam(self, other, n_steam_input_get_controller_for_gamepad_index, steamIndex));
    frame.Line(15);
    const Value handle = Get(self, n___steam_handle);
    if (!isVirtual || !Call(f_is_numeric, self, other, handle) || handle <= Real(0)) {
        frame.Line(16);
        Set(self, n___steam_handle, Undefined());
        return Undefined();
    }
    frame.Line(19);
    Set(self, n___steam_handle_index, CallSteam(self, other, n_steam_input_get_gamepad_index_for_controller, handle));
    frame.Line(20);
    if (QuietEqual(Get(self, n___steam_handle_index), Real(-1))) return Undefined();
    frame.Line(21);
    const Value type = CallSteam(self, other, n_steam_input_get_input_type_for_handle, handle);
    frame.Line(22);
    if (!Call(f_is_numeric, self, other, type) || type < Real(0)) return Undefined();
    const Value key = Call(f_string, self, other, type);
    frame.Line(23);
    const Value description = Call(f_variable_struct_get, self, other, GetGlobal(n___input_steam_type_to_name), key);
    frame.Line(24);
    if (description.IsUndefined()) return Undefined();
    frame.Line(25);
    const Value rawType = Call(f_variable_struct_get, self, other, GetGlobal(n___input_steam_type_to_raw), key);
    frame.Line(26);
    if (rawType.IsUndefined()) return Undefined();
    frame.Line(27);
    const Value simpleType = Call(f_variable_struct_get, self, other, GetGlobal(n___input_simple_type_lookup), rawType);
    frame.Line(28);
    if (simpleType.IsUndefined()) return Undefined();
    frame.Line(29);
    Set(self, n_description, description);
    frame.Line(30);
    Set(self, n_raw_type, rawType);
    frame.Line(31);
    Set(self, n_simple_type, simpleType);
    return Undefined();
}
