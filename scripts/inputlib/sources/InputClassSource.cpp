// The input source (__input_class_source): the keyboard with the mouse, or one gamepad slot of the
// runner. Three members set once by the constructor (kind, slot, name); the five methods are shared
// through the constructor's statics struct: the text form, whether the device is there, whether
// two sources are one, what new binding the device gives now, and whether a binding can work on
// the source.
//
// Kinds are compared as values, so a real 2.0 is the gamepad kind. The comparisons' answers are
// the numbers 1 and 0, the explicit answers the booleans; callers test them for truth only.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 3;

Value Truth(bool b)
{
    return Real(b ? 1 : 0);
}

bool IsKeyboardOrMouse(const Value& kind)
{
    return QuietEqual(kind, Int64(kSourceKeyboard)) || QuietEqual(kind, Int64(kSourceMouse));
}

// Whether os_type is one of the platforms a mouse button or the wheel is not read on.
struct MouseRow {
    double value;
    std::initializer_list<double> platforms;
};
const MouseRow kMouseButtonPlatforms[] = {
    {1, {15, 23}},
    {2, {15, 23, 14, 22, 3, 4}},
    {3, {15, 23, 14, 22, 21, 3, 4}},
    {4, {15, 23, 14, 22, 21, 24, 4, 3, 20}},
    {5, {15, 23, 14, 22, 21, 24, 4, 3, 20}},
};
const std::initializer_list<double> kWheelPlatforms = {15, 23, 14, 22, 21, 4, 3, 20};

// Whether a key code lies in the range a key binding can name.
bool KeyInRange(const Value& key)
{
    return key >= Real(8) && key <= Real(57343);
}

// Steps 1 and 2 of the mouse rules: the mouse is allowed here and the source reads it.
bool MouseSourceAllowed(const Value& kind)
{
    if (!GetGlobal(n___input_mouse_allowed_on_platform)) return false;
    return QuietEqual(kind, Int64(kSourceMouse)) ||
           (bool(INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER()) && QuietEqual(kind, Int64(kSourceKeyboard)));
}

} // namespace

//  1 static toString = function() {
//  2     return __name;
//  3 };
TWL_SCRIPT(__input_class_source_toString)
{
    frame.Line(2);
    return Get(self, n___name);
}

//  1 static __is_connected = function() {
//  2     switch (__source) {
//  3         case 0: return true;
//  4         case 1: return true;
//  5         case 2: return input_gamepad_is_connected(__gamepad);
//  6         default: __input_error("Source \"", __source, "\" not recognised");
//  7     }
//  8 };
TWL_SCRIPT(__input_class_source___is_connected)
{
    frame.Line(2);
    const Value kind = Get(self, n___source);
    if (IsKeyboardOrMouse(kind)) {
        frame.Line(QuietEqual(kind, Int64(kSourceKeyboard)) ? 3 : 4);
        return Bool(true);
    }
    if (QuietEqual(kind, Int64(kSourceGamepad))) {
        frame.Line(5);
        return Call(twl_Script_input_gamepad_is_connected, self, other, Get(self, n___gamepad));
    }
    frame.Line(6);
    ReportError(self, other, kSourceQuote, kind, kNotRecognised);
    return Undefined();
}

//  1 static __equal_to = function(_other) {
//  2     switch (_other.__source) {
//  3         case 0: return (__source == 0);
//  4         case 1: return (__source == 1);
//  5         case 2: return ((__source == 2) && (__gamepad == _other.__gamepad));
//  6     }
//  7     return false;
//  8 };
TWL_SCRIPT(__input_class_source___equal_to)
{
    const Value source = frame.Arg(0);
    frame.Line(2);
    const Value otherKind = Get(source, n___source);
    const Value kind = Get(self, n___source);
    if (QuietEqual(otherKind, Int64(kSourceKeyboard))) {
        frame.Line(3);
        return Truth(QuietEqual(kind, Int64(kSourceKeyboard)));
    }
    if (QuietEqual(otherKind, Int64(kSourceMouse))) {
        frame.Line(4);
        return Truth(QuietEqual(kind, Int64(kSourceMouse)));
    }
    if (QuietEqual(otherKind, Int64(kSourceGamepad))) {
        frame.Line(5);
        return Truth(QuietEqual(kind, Int64(kSourceGamepad)) &&
                     QuietEqual(Get(self, n___gamepad), Get(source, n___gamepad)));
    }
    frame.Line(7);
    return Bool(false);
}

//  1 static __scan_for_binding = function(_player_index, _return_boolean, _ignore_struct, _allow_struct) {
//  2     if (INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER && ((__source == 0) || (__source == 1))) {
//  3         var _binding = __input_source_scan_for_binding(0, __gamepad, _player_index, _return_boolean, _ignore_struct, _allow_struct);
//  4         if (_binding != undefined) return _binding;
//  5         return __input_source_scan_for_binding(1, __gamepad, _player_index, _return_boolean, _ignore_struct, _allow_struct);
//  6     }
//  7     return __input_source_scan_for_binding(__source, __gamepad, _player_index, _return_boolean, _ignore_struct, _allow_struct);
//  8 };
TWL_SCRIPT(__input_class_source___scan_for_binding)
{
    const Value playerIndex = frame.Arg(0);
    const Value returnBoolean = frame.Arg(1);
    const Value ignore = frame.Arg(2);
    const Value allow = frame.Arg(3);
    frame.Line(2);
    const Value kind = Get(self, n___source);
    const Value gamepad = Get(self, n___gamepad);
    if (INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER() && IsKeyboardOrMouse(kind)) {
        frame.Line(3);
        const Value binding = Call(twl_Script___input_source_scan_for_binding, self, other, Int64(kSourceKeyboard),
                                   gamepad, playerIndex, returnBoolean, ignore, allow);
        frame.Line(4);
        if (!binding.IsUndefined()) return binding;
        frame.Line(5);
        return Call(twl_Script___input_source_scan_for_binding, self, other, Int64(kSourceMouse), gamepad, playerIndex,
                    returnBoolean, ignore, allow);
    }
    frame.Line(7);
    return Call(twl_Script___input_source_scan_for_binding, self, other, kind, gamepad, playerIndex, returnBoolean,
                ignore, allow);
}

//  1 static __validate_binding = function(_binding) {
//  2     var _type = _binding.type; var _value = _binding.value; var _raw = undefined;
//  3     if (((_type == "gamepad button") || (_type == "gamepad axis")) && (__source == 2)) {
//  4         var _gamepad = global.__input_gamepads[__gamepad];
//  5         if (!is_struct(_gamepad)) return false;
//  6         var _mapping = variable_struct_get(_gamepad.mapping_tw_to_raw, _value);
//  7         if (_mapping == undefined) return false;
//  8         _raw = (_mapping.raw != undefined) ? _mapping.raw : _mapping.raw_negative;
//  9         if (_raw == undefined) return false;
// 10         if (_gamepad.xinput && ((_raw == 4106) || (_raw == 4107))) return true;
// 11         if (_raw == 0) {
// 12             var _hat = (_mapping.hat_mask != undefined) ? _mapping.hat_mask : _mapping.hat_mask_negative;
// 13             if (_hat != undefined) return ((_hat == 1) || (_hat == 2) || (_hat == 4) || (_hat == 8));
// 14         }
// 15     }
// 16     switch (_type) {
// 17         case "gamepad button": if (__source != 2) return false; return (_raw < gamepad_button_count(__gamepad));
// 18         case "gamepad axis": if (__source != 2) return false; return (_raw < gamepad_axis_count(__gamepad));
// 19         case "key":
// 20             if (!global.__input_keyboard_allowed) return false;
// 21             if (!((__source == 0) || (INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER && (__source == 1)))) return false;
// 22             if (os_type == os_android) {
// 23                 if (((_value >= 16) && (_value <= 19)) || ((_value >= 96) && (_value <= 122))) return false;
// 24                 var _lowercase = _binding.__android_lowercase;
// 25                 if ((_lowercase != undefined) && !__input_key_is_ignored(_lowercase) && (_lowercase >= 8) && (_lowercase <= 0xDFFF)) return true;
// 26             }
// 27             return (!__input_key_is_ignored(_value) && (_value >= 8) && (_value <= 0xDFFF));
// 28         case "mouse button":
// 29             if (!global.__input_mouse_allowed_on_platform) return false;
// 30             if (!((__source == 1) || (INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER && (__source == 0)))) return false;
// 31             switch (_value) {
// 32                 case 1: return !<os_type one of 15, 23>;
// 33                 case 2: return !<os_type one of 15, 23, 14, 22, 3, 4>;
// 34                 case 3: return !<os_type one of 15, 23, 14, 22, 21, 3, 4>;
// 35                 case 4: case 5: return !<os_type one of 15, 23, 14, 22, 21, 24, 4, 3, 20>;
// 36             }
// 37             return false;
// 38         case "mouse wheel up": case "mouse wheel down":
// 39             if (!global.__input_mouse_allowed_on_platform) return false;
// 40             if (!((__source == 1) || (INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER && (__source == 0)))) return false;
// 41             return !<os_type one of 15, 23, 14, 22, 21, 4, 3, 20>;
// 42     }
// 43     return false;
// 44 };
TWL_SCRIPT(__input_class_source___validate_binding)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    const Value type = Get(binding, n_type);
    const Value value = Get(binding, n_value);
    const Value kind = Get(self, n___source);
    const bool isGamepadSource = QuietEqual(kind, Int64(kSourceGamepad));
    Value raw = Undefined();
    frame.Line(3);
    if ((QuietEqual(type, kTypeGamepadButton) || QuietEqual(type, kTypeGamepadAxis)) && isGamepadSource) {
        frame.Line(4);
        const Value gamepad = GetGlobal(n___input_gamepads).At(Get(self, n___gamepad));
        frame.Line(5);
        if (!Call(f_is_struct, self, other, gamepad)) return Bool(false);
        frame.Line(6);
        const Value mapping = Call(f_variable_struct_get, self, other, Get(gamepad, n_mapping_tw_to_raw), value);
        frame.Line(7);
        if (mapping.IsUndefined()) return Bool(false);
        frame.Line(8);
        raw = Get(mapping, n_raw);
        if (raw.IsUndefined()) raw = Get(mapping, n_raw_negative);
        frame.Line(9);
        if (raw.IsUndefined()) return Bool(false);
        frame.Line(10);
        if (Get(gamepad, n_xinput) &&
            (QuietEqual(raw, Real(kRawXInputTriggerLeft)) || QuietEqual(raw, Real(kRawXInputTriggerRight))))
            return Bool(true);
        frame.Line(11);
        if (QuietEqual(raw, Real(0))) {
            frame.Line(12);
            Value hat = Get(mapping, n_hat_mask);
            if (hat.IsUndefined()) hat = Get(mapping, n_hat_mask_negative);
            frame.Line(13);
            if (!hat.IsUndefined())
                return Truth(QuietEqual(hat, Real(1)) || QuietEqual(hat, Real(2)) || QuietEqual(hat, Real(4)) ||
                             QuietEqual(hat, Real(8)));
        }
    }
    frame.Line(16);
    if (QuietEqual(type, kTypeGamepadButton) || QuietEqual(type, kTypeGamepadAxis)) {
        const bool button = QuietEqual(type, kTypeGamepadButton);
        frame.Line(button ? 17 : 18);
        if (!isGamepadSource) return Bool(false);
        const Value count = Call(button ? f_gamepad_button_count : f_gamepad_axis_count, self, other,
                                 Get(self, n___gamepad));
        return Truth(raw < count);
    }
    if (QuietEqual(type, kTypeKey)) {
        frame.Line(20);
        if (!GetGlobal(n___input_keyboard_allowed)) return Bool(false);
        frame.Line(21);
        if (!(QuietEqual(kind, Int64(kSourceKeyboard)) ||
              (bool(INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER()) && QuietEqual(kind, Int64(kSourceMouse)))))
            return Bool(false);
        frame.Line(22);
        if (OsTypeIs(kOsAndroid)) {
            frame.Line(23);
            if ((value >= Real(16) && value <= Real(19)) || (value >= Real(96) && value <= Real(122)))
                return Bool(false);
            frame.Line(24);
            const Value lowercase = Get(binding, n___android_lowercase);
            frame.Line(25);
            if (!lowercase.IsUndefined() && !Call(twl_Script___input_key_is_ignored, self, other, lowercase) &&
                KeyInRange(lowercase))
                return Bool(true);
        }
        frame.Line(27);
        return Truth(!Call(twl_Script___input_key_is_ignored, self, other, value) && KeyInRange(value));
    }
    if (QuietEqual(type, kTypeMouseButton)) {
        frame.Line(29);
        if (!MouseSourceAllowed(kind)) return Bool(false);
        frame.Line(31);
        for (const MouseRow& row : kMouseButtonPlatforms) {
            if (QuietEqual(value, Real(row.value))) {
                frame.Line(int32_t(31 + (row.value < 4 ? row.value : 4)));
                return Truth(!OsTypeIn(row.platforms));
            }
        }
        frame.Line(37);
        return Bool(false);
    }
    if (QuietEqual(type, kTypeMouseWheelUp) || QuietEqual(type, kTypeMouseWheelDown)) {
        frame.Line(39);
        if (!MouseSourceAllowed(kind)) return Bool(false);
        frame.Line(41);
        return Truth(!OsTypeIn(kWheelPlatforms));
    }
    frame.Line(43);
    return Bool(false);
}

namespace {

// The five methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n_toString, twl_Script___input_class_source_toString},
    {n___is_connected, twl_Script___input_class_source___is_connected},
    {n___equal_to, twl_Script___input_class_source___equal_to},
    {n___scan_for_binding, twl_Script___input_class_source___scan_for_binding},
    {n___validate_binding, twl_Script___input_class_source___validate_binding},
};
static_assert(std::size(kMethods) == 5);

} // namespace

//  1 function __input_class_source(_source, _gamepad = undefined) constructor {
//  2     static toString = function() { ... };   (and the four other methods, lines 2 to 6)
//  7     __source = _source;
//  8     __gamepad = _gamepad;
//  9     switch (__source) {
// 10         case 0: case 1: __name = "keyboard and mouse"; break;
// 11         case 2: __name = "gamepad " + string(_gamepad); break;
// 12         default: __input_error("Source \"", __source, "\" not recognised");
// 13     }
// 14 }
TWL_CONSTRUCTOR(__input_class_source)
{
    const Value kind = frame.Arg(0);
    const Value gamepad = frame.Arg(1);
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(7);
    Set(self, n___source, kind);
    frame.Line(8);
    Set(self, n___gamepad, gamepad);
    frame.Line(9);
    if (IsKeyboardOrMouse(kind)) {
        frame.Line(10);
        Set(self, n___name, kKeyboardAndMouse);
    } else if (QuietEqual(kind, Int64(kSourceGamepad))) {
        frame.Line(11);
        Set(self, n___name, kGamepadSpace + Call(f_string, self, other, gamepad));
    } else {
        frame.Line(12);
        ReportError(self, other, kSourceQuote, kind, kNotRecognised);
    }
    return Undefined();
}
