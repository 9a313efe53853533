// Whether a gamepad is one the library must ignore (__input_gamepad_set_blacklist): the built-in
// rules for devices that are no pad of their own, Steam Input's types, then the blacklist table.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The blacklist table's key of a platform with SDL2 support.
Value PlatformKey(const Value& os)
{
    if (os == Real(kOsWindows)) return kKeyWindows;
    if (os == Real(kOsLinux)) return kKeyLinux;
    if (os == Real(kOsMacOs)) return kKeyMacOs;
    if (os == Real(kOsAndroid)) return kKeyAndroid;
    return Undefined();
}

bool CountsAre(PTObjectBase* self, double buttons, double axes, double hats)
{
    return Get(self, n_button_count) == Real(buttons) && Get(self, n_axis_count) == Real(axes) &&
           Get(self, n_hat_count) == Real(hats);
}

} // namespace

//  1 function __input_gamepad_set_blacklist() {
//  2     if ((os_type != os_windows) && (os_type != os_macosx) && (os_type != os_android) && (os_type != os_linux)) return;
//  3     if ((axis_count == 0) && (button_count == 0) && (hat_count == 0)) {
//  4         __input_trace("Warning! Controller ", index, " (VID+PID \"", vendor + product, "\") blacklisted: no button or axis");
//  5         blacklisted = true; return;
//  6     }
//  7     if (os_type == os_windows) {
//  8         if ((vendor == "7e05") && (product == "0920") && (button_count > 20)) {
//  9             __input_trace("Warning! Controller is blacklisted (Switch Pro Controller over USB)");
// 10             blacklisted = true; return;
// 11         }
// 12         if ((vendor == "4c05") && (product == "6802") && (((axis_count == 4) && (button_count == 19)) || ((axis_count == 8) && (button_count == 0)))) {
// 13             __input_trace("Warning! Controller is blacklisted (Incorrectly configured PS3 controller)");
// 14             blacklisted = true; return;
// 15         }
// 16     } else if (os_type == os_linux) {
// 17         if (global.__input_on_steam_deck) {
// 18             if ((button_count == 144) && (axis_count == 0)) {
// 19                 __input_trace("Warning! Controller ", index, " is blacklisted (Steam Deck virtual keyboard)");
// 20                 blacklisted = true; return;
// 21             }
// 22             if (raw_type == "CommunitySteamDeck") return;
// 23         }
// 24         if ((button_count == 0) && (axis_count == 6) && (hat_count == 0)) {
// 25             var _i = 0;
// 26             repeat(6) { if (gamepad_axis_value(index, _i) <= 0) break; ++_i; }
// 27             if (_i == 6) {
// 28                 __input_trace("Warning! Controller ", index, " blacklisted (matches Joy-Con motion unit)");
// 29                 blacklisted = true; return;
// 30             }
// 31         }
// 32         if ((raw_type == "HIDWiiMotionPlus") || (raw_type == "HIDWiiRemoteNunchuk") || (raw_type == "HIDWiiNunchuk") || (raw_type == "HIDWiiRemoteIMU") || (raw_type == "HIDWiiRemoteIRSensor")) {
// 33             __input_trace("Warning! Controller ", index, " is blacklisted, type (\"", raw_type, "\")");
// 34             blacklisted = true; return;
// 35         }
// 36     }
// 37     if ((vendor != "de28") && variable_struct_exists(global.__input_ignore_gamepad_types, simple_type)) {
// 38         __input_trace("Warning! Controller type is blacklisted by Steam Input (\"", simple_type, "\")");
// 39         blacklisted = true; return;
// 40     }
// 41     var _os_filter = variable_struct_get(global.__input_blacklist_dictionary, <the key of the platform whose rows apply>);
// 42     var _guid_dict = is_struct(_os_filter) ? _os_filter[$ "guid"] : undefined;
// 43     var _vidpid_dict = is_struct(_os_filter) ? _os_filter[$ "vid+pid"] : undefined;
// 44     var _string_array = is_struct(_os_filter) ? _os_filter[$ "description contains"] : undefined;
// 45     if (is_struct(_guid_dict) && variable_struct_exists(_guid_dict, guid)) {
// 46         __input_trace("Warning! Controller is blacklisted (found by GUID \"", guid, "\")");
// 47         blacklisted = true; return;
// 48     }
// 49     if (is_struct(_vidpid_dict) && variable_struct_exists(_vidpid_dict, string(vendor) + string(product))) {
// 50         __input_trace("Warning! Controller is blacklisted (found by VID+PID \"", vendor, product, "\")");
// 51         blacklisted = true; return;
// 52     }
// 53     if (is_array(_string_array)) {
// 54         var _description_lower = string_replace_all(string_lower(gamepad_get_description(index)), " ", "");
// 55         var _i = 0;
// 56         repeat(array_length(_string_array)) {
// 57             if (string_pos(_string_array[_i], _description_lower) > 0) {
// 58                 __input_trace("Warning! Controller is blacklisted (banned substring \"", _string_array[_i], "\" found in description)");
// 59                 blacklisted = true; return;
// 60             }
// 61             ++_i;
// 62         }
// 63     }
// 64 }
TWL_SCRIPT(__input_gamepad_set_blacklist)
{
    const Value index = Get(self, n_index);
    const Value vendor = Get(self, n_vendor);
    const Value product = Get(self, n_product);
    frame.Line(2);
    if (!OsTypeIs(kOsWindows, kOsMacOs, kOsAndroid, kOsLinux)) return Undefined();
    frame.Line(3);
    if (CountsAre(self, 0, 0, 0)) {
        frame.Line(4);
        ReportTrace(self, other, kWarningController, index, kVidPidQuote, vendor + product, kNoButtonOrAxis);
        frame.Line(5);
        Set(self, n_blacklisted, Bool(true));
        return Undefined();
    }
    frame.Line(7);
    if (OsTypeIs(kOsWindows)) {
        frame.Line(8);
        if (vendor == kVendorNintendo && product == kProductSwitchPro && Get(self, n_button_count) > Real(20)) {
            frame.Line(9);
            ReportTrace(self, other, kSwitchProOverUsb);
            frame.Line(10);
            Set(self, n_blacklisted, Bool(true));
            return Undefined();
        }
        frame.Line(12);
        const Value axes = Get(self, n_axis_count);
        const Value buttons = Get(self, n_button_count);
        if (vendor == kVendorSony && product == kProductPs3 &&
            ((axes == Real(4) && buttons == Real(19)) || (axes == Real(8) && buttons == Real(0)))) {
            frame.Line(13);
            ReportTrace(self, other, kIncorrectPs3);
            frame.Line(14);
            Set(self, n_blacklisted, Bool(true));
            return Undefined();
        }
    } else if (frame.Line(16), OsTypeIs(kOsLinux)) {
        frame.Line(17);
        if (GetGlobal(n___input_on_steam_deck)) {
            frame.Line(18);
            if (Get(self, n_button_count) == Real(144) && Get(self, n_axis_count) == Real(0)) {
                frame.Line(19);
                ReportTrace(self, other, kWarningController, index, kSteamDeckKeyboard);
                frame.Line(20);
                Set(self, n_blacklisted, Bool(true));
                return Undefined();
            }
            frame.Line(22);
            if (Get(self, n_raw_type) == kRawSteamDeck) return Undefined();
        }
        frame.Line(24);
        if (CountsAre(self, 0, 6, 0)) {
            frame.Line(25);
            int axis = 0;
            frame.Line(26);
            while (axis < 6 && Call(f_gamepad_axis_value, self, other, index, Real(axis)) > Real(0)) ++axis;
            frame.Line(27);
            if (axis == 6) {
                frame.Line(28);
                ReportTrace(self, other, kWarningController, index, kJoyConMotionUnit);
                frame.Line(29);
                Set(self, n_blacklisted, Bool(true));
                return Undefined();
            }
        }
        frame.Line(32);
        const Value rawType = Get(self, n_raw_type);
        // The type identification names the nunchuk HIDWiiNunchuk and a type table may name it
        // HIDWiiRemoteNunchuk: both are the sub-device.
        if (rawType == kRawWiiMotionPlus || rawType == kRawWiiRemoteNunchuk || rawType == kRawWiiNunchuk ||
            rawType == kRawWiiRemoteImu || rawType == kRawWiiRemoteIrSensor) {
            frame.Line(33);
            ReportTrace(self, other, kWarningController, index, kBlacklistedType, rawType, kQuoteClose);
            frame.Line(34);
            Set(self, n_blacklisted, Bool(true));
            return Undefined();
        }
    }
    frame.Line(37);
    const Value simpleType = Get(self, n_simple_type);
    if (vendor != kVendorValve &&
        Call(f_variable_struct_exists, self, other, GetGlobal(n___input_ignore_gamepad_types), simpleType)) {
        frame.Line(38);
        ReportTrace(self, other, kSteamInputType, simpleType, kQuoteClose);
        frame.Line(39);
        Set(self, n_blacklisted, Bool(true));
        return Undefined();
    }
    frame.Line(41);
    const Value osFilter = Call(f_variable_struct_get, self, other, GetGlobal(n___input_blacklist_dictionary),
                                PlatformKey(MappingPlatform()));
    const bool osIsStruct = bool(Call(f_is_struct, self, other, osFilter));
    frame.Line(42);
    const Value guidDict = osIsStruct ? Call(f_variable_struct_get, self, other, osFilter, kKeyGuid) : Undefined();
    frame.Line(43);
    const Value vidPidDict = osIsStruct ? Call(f_variable_struct_get, self, other, osFilter, kKeyVidPid) : Undefined();
    frame.Line(44);
    const Value stringArray = osIsStruct ? Call(f_variable_struct_get, self, other, osFilter, kDescriptionContains)
                                         : Undefined();
    const Value guid = Get(self, n_guid);
    frame.Line(45);
    if (Call(f_is_struct, self, other, guidDict) && Call(f_variable_struct_exists, self, other, guidDict, guid)) {
        frame.Line(46);
        ReportTrace(self, other, kFoundByGuid, guid, kQuoteClose);
        frame.Line(47);
        Set(self, n_blacklisted, Bool(true));
        return Undefined();
    }
    frame.Line(49);
    if (Call(f_is_struct, self, other, vidPidDict) &&
        Call(f_variable_struct_exists, self, other, vidPidDict,
             Call(f_string, self, other, vendor) + Call(f_string, self, other, product))) {
        frame.Line(50);
        ReportTrace(self, other, kFoundByVidPid, vendor, product, kQuoteClose);
        frame.Line(51);
        Set(self, n_blacklisted, Bool(true));
        return Undefined();
    }
    frame.Line(53);
    if (Call(f_is_array, self, other, stringArray)) {
        frame.Line(54);
        const Value descriptionLower = Call(
            f_string_replace_all, self, other,
            Call(f_string_lower, self, other, Call(f_gamepad_get_description, self, other, index)), kSpace, ""_s);
        frame.Line(56);
        const int32_t count = Call(f_array_length, self, other, stringArray).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(57);
            if (Call(f_string_pos, self, other, stringArray.At(i), descriptionLower) > Real(0)) {
                frame.Line(58);
                ReportTrace(self, other, kBannedSubstring, stringArray.At(i), kFoundInDescription);
                frame.Line(59);
                Set(self, n_blacklisted, Bool(true));
                return Undefined();
            }
        }
    }
    return Undefined();
}
