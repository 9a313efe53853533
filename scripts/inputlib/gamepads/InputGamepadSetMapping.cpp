// The gamepad's mapping builder (__input_gamepad_set_mapping): a fixed mapping by platform or
// device (beside this file, GamepadFixedMappings.cpp), the idle mapping of a blacklisted pad, or
// the entries of the device's SDL2 definition with the corrections for known faults. A device
// that gets no entry keeps reading the runner's own mapping.
//
// The definition is read as SDL reads it: every cell after the GUID and the name is a control
// (the platform and SDL's other non-control cells are passed over), a half axis feeds its half
// onto 0..1, and only a full axis folds onto a trigger's 0..1.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The cells of a definition row that name no control, by the text before their colon.
const Value* const kNonControlCells[] = {&"platform"_s, &"crc"_s, &"hint"_s, &"sdk>="_s, &"sdk<="_s};

bool IsNonControlCell(const Value& name)
{
    for (const Value* cell : kNonControlCells)
        if (QuietEqual(name, *cell)) return true;
    return false;
}

bool IsStickAxis(const Value& gp)
{
    return gp >= Real(gp_axislh) && gp <= Real(gp_axisrv);
}

// Lines 17 to 85: one cell of the definition.
void ParseCell(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& entry)
{
    frame.Line(19);
    const Value colon = Call(f_string_pos, self, other, kColon, entry);
    frame.Line(20);
    Value name = Call(f_string_copy, self, other, entry, Real(1), colon - Real(1));
    frame.Line(21);
    Value value = Call(f_string_delete, self, other, entry, Real(1), colon);
    frame.Line(22);
    if (IsNonControlCell(name)) return;
    frame.Line(23);
    bool outputNegative = false;
    bool outputPositive = false;
    frame.Line(24);
    const Value first = Call(f_string_char_at, self, other, name, Real(1));
    if (first == kMinus) {
        outputNegative = true;
        name = Call(f_string_delete, self, other, name, Real(1), Real(1));
    } else if (frame.Line(25), first == kPlus) {
        outputPositive = true;
        name = Call(f_string_delete, self, other, name, Real(1), Real(1));
    }
    frame.Line(26);
    const Value gp = Call(f_variable_struct_get, self, other, GetGlobal(n___input_sdl2_look_up_table), name);
    frame.Line(27);
    if (gp.IsUndefined()) {
        frame.Line(28);
        ReportTrace(self, other, kEntryNameQuote, name, kNotRecognisedFullString, entry, kQuoteClose);
        return;
    }
    frame.Line(31);
    bool invert = false;
    bool reverse = false;
    bool inputNegative = false;
    bool inputPositive = false;
    frame.Line(32);
    const Value length = Call(f_string_length, self, other, value);
    if (Call(f_string_char_at, self, other, value, length) == kTilde) {
        frame.Line(33);
        value = Call(f_string_delete, self, other, value, length, Real(1));
        frame.Line(34);
        (IsStickAxis(gp) ? reverse : invert) = true;
    }
    frame.Line(36);
    const bool half = outputNegative || outputPositive;
    Value type = Undefined();
    frame.Line(37);
    while (type.IsUndefined() && Call(f_string_length, self, other, value) > Real(0)) {
        frame.Line(38);
        const Value character = Call(f_string_char_at, self, other, value, Real(1));
        frame.Line(39);
        value = Call(f_string_delete, self, other, value, Real(1), Real(1));
        frame.Line(40);
        if (character == kMinus)
            inputNegative = true;
        else if (frame.Line(41), character == kPlus)
            inputPositive = true;
        else if (frame.Line(42), character == "b"_s)
            type = Real(half ? kMappingButtonPair : kMappingButton);
        else if (frame.Line(43), character == "a"_s)
            type = Real(half ? kMappingAxisPair : kMappingAxis);
        else if (frame.Line(44), character == "h"_s)
            type = Real(half ? kMappingHatPair : kMappingHat);
        else
            frame.Line(45), ReportTrace(self, other, kEntryNotParsed, entry, kQuoteClose);
    }
    frame.Line(47);
    if (type.IsUndefined()) return;
    frame.Line(49);
    Value raw;
    bool readable = true;
    Try([&] { raw = Call(f_floor, self, other, Call(f_real, self, other, value)); },
        [&](const Value&) {
            frame.Line(50);
            ReportTrace(self, other, kEntryNotParsed, entry, kQuoteClose);
            readable = false;
        });
    if (!readable) return;
    frame.Line(51);
    Value mapping = MappingEntry(self, other, gp);
    frame.Line(52);
    if (type == Real(kMappingHatPair) || type == Real(kMappingButtonPair) || type == Real(kMappingAxisPair)) {
        frame.Line(53);
        if (mapping.IsUndefined()) mapping = CallOwn(self, n_set_mapping, gp, Undefined(), type, name);
        const bool axisPair = type == Real(kMappingAxisPair);
        frame.Line(54);
        if (outputNegative) {
            frame.Line(55);
            Set(mapping, n_raw_negative, raw);
            frame.Line(56);
            if (axisPair && inputNegative) Set(mapping, n_negative_clamp_negative, Bool(true));
            if (axisPair && inputPositive) Set(mapping, n_negative_clamp_positive, Bool(true));
        } else if (frame.Line(57), outputPositive) {
            frame.Line(58);
            Set(mapping, n_raw_positive, raw);
            frame.Line(59);
            if (axisPair && inputNegative) Set(mapping, n_positive_clamp_negative, Bool(true));
            if (axisPair && inputPositive) Set(mapping, n_positive_clamp_positive, Bool(true));
        }
    } else {
        frame.Line(62);
        if (mapping.IsUndefined())
            mapping = CallOwn(self, n_set_mapping, gp, raw, type, name);
        else
            frame.Line(63), ReportTrace(self, other, kMappingForQuote, entry, kRedefinitionOf, name, kQuote);
        frame.Line(64);
        if (invert) Set(mapping, n_invert, Bool(true));
        frame.Line(65);
        if (reverse) Set(mapping, n_reverse, Bool(true));
        frame.Line(66);
        if (inputNegative) {
            frame.Line(67);
            if (type == Real(kMappingAxis) && !Call(twl_Script___input_axis_is_directional, self, other, gp)) {
                frame.Line(68);
                Set(mapping, n_reverse, Bool(true));
                Set(mapping, n_clamp_positive, Bool(true));
            } else {
                frame.Line(69);
                Set(mapping, n_clamp_negative, Bool(true));
            }
        }
        frame.Line(71);
        if (inputPositive) Set(mapping, n_clamp_positive, Bool(true));
    }
    frame.Line(73);
    if (type == Real(kMappingHat) || type == Real(kMappingHatPair)) {
        frame.Line(74);
        const Value point = Call(f_string_pos, self, other, kPoint, value);
        frame.Line(75);
        const Value digit = point > Real(0) ? Call(f_string_char_at, self, other, value, point + Real(1)) : ""_s;
        // A number real reads may go on after its point with no digit ("0.e1"): its mask is 0.
        const Value mask = digit != ""_s && Call(f_string_digits, self, other, digit) == digit
                               ? Call(f_real, self, other, digit)
                               : Real(0);
        frame.Line(76);
        if (type == Real(kMappingHat))
            Set(mapping, n_hat_mask, mask);
        else if (frame.Line(77), outputNegative)
            Set(mapping, n_hat_mask_negative, mask);
        else if (frame.Line(78), outputPositive)
            Set(mapping, n_hat_mask_positive, mask);
    }
    frame.Line(80);
    if ((type == Real(kMappingAxis) || type == Real(kMappingAxisPair)) && !inputNegative && !inputPositive) {
        const bool directional = bool(Call(twl_Script___input_axis_is_directional, self, other, gp));
        frame.Line(81);
        if (OsTypeIs(kOsLinux) && directional) {
            Set(mapping, n_limited_range, Bool(true));
        } else if (frame.Line(82), !OsTypeIs(kOsLinux) && !directional &&
                                       raw < Call(f_gamepad_axis_count, self, other, Get(self, n_index))) {
            Set(mapping, n_extended_range, Bool(true));
        }
    }
}

} // namespace

//  1 function __input_gamepad_set_mapping() {
//  2     if (os_type == os_switch) { <the Switch's mapping>; return; }
//  3     if ((os_type == os_ps4) || (os_type == os_ps5) || (os_type == 15) || (os_type == 23)) { <the consoles' mapping>; return; }
//  4     if (blacklisted) {
//  5         var _names = variable_struct_get_names(global.__input_sdl2_look_up_table);
//  6         for (var _i = 0; _i < array_length(_names); _i++) set_mapping(global.__input_sdl2_look_up_table[$ _names[_i]], 0, undefined, _names[_i]);
//  7         return;
//  8     }
//  9     if (os_type == 24) { <platform 24's mapping>; return; }
// 10     if (<the first device override whose condition holds built its mapping>) return;
// 11     if ((os_type == os_ios) || (os_type == 20)) { <the Switch family's mapping>; return; }
// 12     if (((os_type == os_windows) || (os_type == os_macosx) || (os_type == os_android) || (os_type == os_linux)) && INPUT_SDL2_REMAPPING) {
// 13         if (!is_array(sdl2_definition)) {
// 14             __input_trace("No SDL2 remapping available, falling back to Tarnwick's mapping (", gamepad_get_mapping(index), ")");
// 15             return;
// 16         }
// 17         for (var _i = 2; _i < array_length(sdl2_definition); _i++) {
// 18             var _entry = sdl2_definition[_i];
// 19             var _colon = string_pos(":", _entry);
// 20             var _name = string_copy(_entry, 1, _colon - 1);
// 21             var _value = string_delete(_entry, 1, _colon);
// 22             if ((_name == "platform") || (_name == "crc") || (_name == "hint") || (_name == "sdk>=") || (_name == "sdk<=")) continue;
// 23             var _output_negative = false; var _output_positive = false;
// 24             if (string_char_at(_name, 1) == "-") { _output_negative = true; _name = string_delete(_name, 1, 1); }
// 25             else if (string_char_at(_name, 1) == "+") { _output_positive = true; _name = string_delete(_name, 1, 1); }
// 26             var _gp = variable_struct_get(global.__input_sdl2_look_up_table, _name);
// 27             if (_gp == undefined) {
// 28                 __input_trace("Warning! Entry name \"", _name, "\" not recognised (full string was \"", _entry, "\")");
// 29                 continue;
// 30             }
// 31             var _invert = false; var _reverse = false; var _input_negative = false; var _input_positive = false;
// 32             if (string_char_at(_value, string_length(_value)) == "~") {
// 33                 _value = string_delete(_value, string_length(_value), 1);
// 34                 if ((_gp >= gp_axislh) && (_gp <= gp_axisrv)) _reverse = true; else _invert = true;
// 35             }
// 36             var _type = undefined;
// 37             while ((_type == undefined) && (string_length(_value) > 0)) {
// 38                 var _char = string_char_at(_value, 1);
// 39                 _value = string_delete(_value, 1, 1);
// 40                 if (_char == "-") _input_negative = true;
// 41                 else if (_char == "+") _input_positive = true;
// 42                 else if (_char == "b") _type = (_output_negative || _output_positive) ? 4 : 0;
// 43                 else if (_char == "a") _type = (_output_negative || _output_positive) ? 5 : 1;
// 44                 else if (_char == "h") _type = (_output_negative || _output_positive) ? 3 : 2;
// 45                 else __input_trace("Warning! Mapping entry could not be parsed (full string was \"", _entry, "\")");
// 46             }
// 47             if (_type == undefined) continue;
// 48             var _raw;
// 49             try { _raw = floor(real(_value)); }
// 50             catch (_error) { __input_trace("Warning! Mapping entry could not be parsed (full string was \"", _entry, "\")"); continue; }
// 51             var _mapping = mapping_tw_to_raw[$ string(_gp)];
// 52             if ((_type == 3) || (_type == 4) || (_type == 5)) {
// 53                 if (_mapping == undefined) _mapping = set_mapping(_gp, undefined, _type, _name);
// 54                 if (_output_negative) {
// 55                     _mapping.raw_negative = _raw;
// 56                     if (_type == 5) { if (_input_negative) _mapping.negative_clamp_negative = true; if (_input_positive) _mapping.negative_clamp_positive = true; }
// 57                 } else if (_output_positive) {
// 58                     _mapping.raw_positive = _raw;
// 59                     if (_type == 5) { if (_input_negative) _mapping.positive_clamp_negative = true; if (_input_positive) _mapping.positive_clamp_positive = true; }
// 60                 }
// 61             } else {
// 62                 if (_mapping == undefined) _mapping = set_mapping(_gp, _raw, _type, _name);
// 63                 else __input_trace("Warning! Mapping for \"", _entry, "\" is a redefinition of entry name \"", _name, "\"");
// 64                 if (_invert) _mapping.invert = true;
// 65                 if (_reverse) _mapping.reverse = true;
// 66                 if (_input_negative) {
// 67                     if ((_type == 1) && !__input_axis_is_directional(_gp)) {
// 68                         _mapping.reverse = true; _mapping.clamp_positive = true;   // a trigger reads the half's magnitude
// 69                     } else _mapping.clamp_negative = true;
// 70                 }
// 71                 if (_input_positive) _mapping.clamp_positive = true;
// 72             }
// 73             if ((_type == 2) || (_type == 3)) {
// 74                 var _point = string_pos(".", _value);
// 75                 var _digit = (_point > 0) ? string_char_at(_value, _point + 1) : ""; var _mask = ((_digit != "") && (string_digits(_digit) == _digit)) ? real(_digit) : 0;
// 76                 if (_type == 2) _mapping.hat_mask = _mask;
// 77                 else if (_output_negative) _mapping.hat_mask_negative = _mask;
// 78                 else if (_output_positive) _mapping.hat_mask_positive = _mask;
// 79             }
// 80             if (((_type == 1) || (_type == 5)) && !_input_negative && !_input_positive) {
// 81                 if ((os_type == os_linux) && __input_axis_is_directional(_gp)) _mapping.limited_range = true;
// 82                 else if ((os_type != os_linux) && !__input_axis_is_directional(_gp) && (_raw < gamepad_axis_count(index))) _mapping.extended_range = true;
// 83             }
// 84         }
// 85         <the corrections of a parsed mapping>
// 86     }
// 87 }
TWL_SCRIPT(__input_gamepad_set_mapping)
{
    frame.Line(2);
    if (OsTypeIs(kOsSwitch)) {
        MapSwitch(self, other);
        return Undefined();
    }
    frame.Line(3);
    if (OsTypeIs(kOsPs4, kOsPs5, kOsXboxOne, kOsXboxSeries)) {
        MapConsole(self, other);
        return Undefined();
    }
    frame.Line(4);
    if (Get(self, n_blacklisted)) {
        frame.Line(5);
        const Value table = GetGlobal(n___input_sdl2_look_up_table);
        const Value names = Call(f_variable_struct_get_names, self, other, table);
        frame.Line(6);
        for (int32_t i = 0; Real(i) < Call(f_array_length, self, other, names); ++i) {
            const Value name = names.At(i);
            CallOwn(self, n_set_mapping, GetByName(table, name), Real(0), Undefined(), name);
        }
        frame.Line(7);
        return Undefined();
    }
    frame.Line(9);
    if (OsTypeIs(kOsNoIdentifiers)) {
        MapPlatform24(self, other);
        return Undefined();
    }
    frame.Line(10);
    if (MapDeviceOverride(self, other)) return Undefined();
    frame.Line(11);
    if (OsTypeIs(kOsIos, kOs20)) {
        MapSwitchFamily(self, other);
        return Undefined();
    }
    frame.Line(12);
    if (!OsTypeIs(kOsWindows, kOsMacOs, kOsAndroid, kOsLinux) || !INPUT_SDL2_REMAPPING()) return Undefined();
    frame.Line(13);
    const Value definition = Get(self, n_sdl2_definition);
    if (!Call(f_is_array, self, other, definition)) {
        frame.Line(14);
        ReportTrace(self, other, kNoSdl2Remapping, Call(f_gamepad_get_mapping, self, other, Get(self, n_index)),
                    kCloseBracket);
        return Undefined();
    }
    frame.Line(17);
    for (int32_t i = 2; Real(i) < Call(f_array_length, self, other, definition); ++i) {
        frame.Line(18);
        ParseCell(frame, self, other, definition.At(i));
    }
    frame.Line(85);
    CorrectParsedMapping(self, other);
    return Undefined();
}
