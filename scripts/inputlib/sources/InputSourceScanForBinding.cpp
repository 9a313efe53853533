// __input_source_scan_for_binding: the control active now on one device kind of a source (a held
// key, a held mouse button or a wheel step, a held gamepad button or an axis past the player's
// threshold), as a new binding, or true when only asked whether there is one. The caller's ignore
// and allow structs, keyed by the candidates' text, pass over or admit each candidate.
//
// A key or mouse button that went down since the frame before is active too when none is held: a
// tap that begins and ends between two frames is held in neither, and a player who taps the key
// wanted would otherwise never be heard. The player's scan waits for its sources to be idle before
// it looks, so the tap it finds is one made after that wait.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The lowest and highest key codes a binding takes.
constexpr double kFirstBindableKey = 8;
constexpr double kLastBindableKey = 0xDFFF;
// The platforms on which the left mouse button is never bound.
constexpr std::initializer_list<double> kNoLeftButtonPlatforms = {4, 3, 20, 14, 22, 21};
// The part of an axis's reading beyond its lower threshold that counts as pushed.
constexpr double kAxisMargin = 0.00001;

// The gamepad controls in the order the scan tries them: face buttons, d-pad, shoulders and
// triggers, start before select, the sticks' buttons, the axes, then the extended controls.
constexpr double kGamepadControls[] = {32769, 32770, 32771, 32772, 32781, 32782, 32783, 32784, 32773,
                                       32774, 32775, 32776, 32778, 32777, 32779, 32780, 32785, 32786,
                                       32787, 32788, 32889, 32890, 32891, 32892, 32893, 32894, 32895};

//  1 var __input_source_scan_filter = function(_value, _ignore_struct, _allow_struct) {
//  2     if (is_struct(_ignore_struct) && variable_struct_exists(_ignore_struct, string(_value))) return false;
//  3     if (is_struct(_allow_struct) && !variable_struct_exists(_allow_struct, string(_value))) return false;
//  4     return true;
//  5 };
bool Filter(PTObjectBase* self, PTObjectBase* other, const Value& value, const Value& ignore, const Value& allow)
{
    const Value key = Call(f_string, self, other, value);
    if (Call(f_is_struct, self, other, ignore) && ExistsByName(ignore, key)) return false;
    if (Call(f_is_struct, self, other, allow) && !ExistsByName(allow, key)) return false;
    return true;
}

// The key tapped since the frame before, when no key is held (line 5): keyboard_lastkey, the
// latest key to go down, when it went down in this frame; 0 otherwise.
Value TappedKey(PTObjectBase* self, PTObjectBase* other)
{
    if (!GetGlobal(n___input_keyboard_allowed)) return Real(0);
    const Value last = GetGlobal(n_keyboard_lastkey);
    return Call(f_keyboard_check_pressed, self, other, last) ? last : Real(0);
}

// The mouse button pressed since the frame before, when none is held (line 22), under the
// library's rules for the active pointer and the mouse's blocks: the highest first, as held
// buttons are taken; mb_none for none.
Value TappedButton(PTObjectBase* self, PTObjectBase* other)
{
    for (double button = 5; button >= mb_left; --button)
        if (Call(twl_Script_input_mouse_check_pressed, self, other, Real(button))) return Real(button);
    return Real(mb_none);
}

} // namespace

//  1 function __input_source_scan_for_binding(_source, _gamepad, _player_index, _return_boolean, _ignore_struct, _allow_struct) {
//  2     <__input_source_scan_filter, lines 1-5 above>
//  3     switch (_source) {
//  4         case 0:
//  5             var _keyboard_key = __input_keyboard_key(); if ((_keyboard_key == 0) && global.__input_keyboard_allowed && keyboard_check_pressed(keyboard_lastkey)) _keyboard_key = keyboard_lastkey;
//  6             if (global.__input_any_keyboard_binding_defined && (_keyboard_key >= 8) && (_keyboard_key <= 0xDFFF) && !__input_key_is_ignored(_keyboard_key) && __input_source_scan_filter(_keyboard_key, _ignore_struct, _allow_struct)) {
//  7                 if (_return_boolean) return true;
//  8                 var _binding = new __input_class_binding();
//  9                 _binding.__set_key(_keyboard_key, true);
// 10                 if (os_type == os_macosx) {
// 11                     if (!_return_boolean) __input_trace("Binding label for keycode ", string(ord(_binding.__label)), ", initially set to \"", _binding.__label, "\"");
// 12                     var _keyboard_char = string_upper(keyboard_lastchar);
// 13                     if ((ord(_keyboard_char) >= ord("A")) && (ord(_keyboard_char) <= ord("Z"))) {
// 14                         _binding.__set_label(_keyboard_char);
// 15                         __input_key_name_set(_keyboard_key, _keyboard_char);
// 16                     }
// 17                 }
// 18                 return _binding;
// 19             }
// 20             break;
// 21         case 1:
// 22             var _mouse_button = __input_mouse_button(); if (_mouse_button == mb_none) for (var _b = 5; _b >= mb_left; --_b) if (input_mouse_check_pressed(_b)) { _mouse_button = _b; break; }
// 23             if (global.__input_mouse_allowed_on_platform && !global.__input_window_focus_block_mouse && (_mouse_button != mb_none) && ((_mouse_button != mb_left) || !<os_type one of 4, 3, 20, 14, 22, 21>) && __input_source_scan_filter(_mouse_button, _ignore_struct, _allow_struct)) {
// 24                 return _return_boolean ? true : input_binding_mouse_button(_mouse_button);
// 25             } else if (mouse_wheel_up() && __input_source_scan_filter("mouse wheel up", _ignore_struct, _allow_struct)) {
// 26                 return _return_boolean ? true : input_binding_mouse_wheel_up();
// 27             } else if (mouse_wheel_down() && __input_source_scan_filter("mouse wheel down", _ignore_struct, _allow_struct)) {
// 28                 return _return_boolean ? true : input_binding_mouse_wheel_down();
// 29             }
// 30             break;
// 31         case 2:
// 32             if (!global.__input_any_gamepad_binding_defined) return undefined;
// 33             var _check_array = [gp_face1, gp_face2, gp_face3, gp_face4, gp_padu, gp_padd, gp_padl, gp_padr, gp_shoulderl, gp_shoulderr, gp_shoulderlb, gp_shoulderrb, gp_start, gp_select, gp_stickl, gp_stickr, gp_axislh, gp_axislv, gp_axisrh, gp_axisrv];
// 34             array_push(_check_array, gp_guide, gp_misc1, gp_touchpad, gp_paddle1, gp_paddle2, gp_paddle3, gp_paddle4);
// 35             var _i = 0;
// 36             repeat(array_length(_check_array)) {
// 37                 var _check = _check_array[_i];
// 38                 if (input_gamepad_is_axis(_gamepad, _check)) {
// 39                     var _value = input_gamepad_value(_gamepad, _check);
// 40                     if ((abs(_value) - input_axis_threshold_get(_check, _player_index).mini > 0.00001) && __input_source_scan_filter(_check, _ignore_struct, _allow_struct)) {
// 41                         if (_return_boolean) return true;
// 42                         return input_binding_gamepad_axis(_check, (_value < 0)).__gamepad_set(_gamepad);
// 43                     }
// 44                 } else if (input_gamepad_check(_gamepad, _check) && __input_source_scan_filter(_check, _ignore_struct, _allow_struct)) {
// 45                     if (_return_boolean) return true;
// 46                     return input_binding_gamepad_button(_check).__gamepad_set(_gamepad);
// 47                 }
// 48                 ++_i;
// 49             }
// 50             break;
// 51     }
// 52     return undefined;
// 53 }
TWL_SCRIPT(__input_source_scan_for_binding)
{
    const Value source = frame.Arg(0);
    const Value gamepad = frame.Arg(1);
    const Value playerIndex = frame.Arg(2);
    const Value returnBoolean = frame.Arg(3);
    const Value ignore = frame.Arg(4);
    const Value allow = frame.Arg(5);
    frame.Line(3);
    if (source == Int64(kSourceKeyboard)) {
        frame.Line(5);
        Value key = Call(twl_Script___input_keyboard_key, self, other);
        if (key == Real(0)) key = TappedKey(self, other);
        frame.Line(6);
        if (GetGlobal(n___input_any_keyboard_binding_defined) && key >= Real(kFirstBindableKey) &&
            key <= Real(kLastBindableKey) && !Call(twl_Script___input_key_is_ignored, self, other, key) &&
            Filter(self, other, key, ignore, allow)) {
            frame.Line(7);
            if (returnBoolean) return Bool(true);
            frame.Line(8);
            const Value binding = New(twl_Script___input_class_binding, self, other);
            frame.Line(9);
            CallMember(binding, n___set_key, self, key, Bool(true));
            frame.Line(10);
            if (OsTypeIs(kOsMacOs)) {
                frame.Line(11);
                const Value label = Get(binding, n___label);
                if (!returnBoolean)
                    ReportTrace(self, other, kBindingLabelForKeycode,
                                Call(f_string, self, other, Call(f_ord, self, other, label)), kInitiallySetTo, label,
                                kQuote);
                frame.Line(12);
                const Value typed = Call(f_string_upper, self, other, GetGlobal(n_keyboard_lastchar));
                frame.Line(13);
                const Value code = Call(f_ord, self, other, typed);
                if (code >= Real('A') && code <= Real('Z')) {
                    frame.Line(14);
                    CallMember(binding, n___set_label, self, typed);
                    frame.Line(15);
                    Call(twl_Script___input_key_name_set, self, other, key, typed);
                }
            }
            frame.Line(18);
            return binding;
        }
    } else if (source == Int64(kSourceMouse)) {
        frame.Line(22);
        Value button = Call(twl_Script___input_mouse_button, self, other);
        if (button == Real(mb_none)) button = TappedButton(self, other);
        frame.Line(23);
        if (GetGlobal(n___input_mouse_allowed_on_platform) && !GetGlobal(n___input_window_focus_block_mouse) &&
            button != Real(mb_none) && (button != Real(mb_left) || !OsTypeIn(kNoLeftButtonPlatforms)) &&
            Filter(self, other, button, ignore, allow)) {
            frame.Line(24);
            return returnBoolean ? Bool(true) : Call(twl_Script_input_binding_mouse_button, self, other, button);
        } else if (frame.Line(25),
                   Call(f_mouse_wheel_up, self, other) && Filter(self, other, kTypeMouseWheelUp, ignore, allow)) {
            frame.Line(26);
            return returnBoolean ? Bool(true) : Call(twl_Script_input_binding_mouse_wheel_up, self, other);
        } else if (frame.Line(27),
                   Call(f_mouse_wheel_down, self, other) && Filter(self, other, kTypeMouseWheelDown, ignore, allow)) {
            frame.Line(28);
            return returnBoolean ? Bool(true) : Call(twl_Script_input_binding_mouse_wheel_down, self, other);
        }
    } else if (source == Int64(kSourceGamepad)) {
        frame.Line(32);
        if (!GetGlobal(n___input_any_gamepad_binding_defined)) return Undefined();
        for (double control : kGamepadControls) {
            frame.Line(37);
            const Value check = Real(control);
            frame.Line(38);
            if (Call(twl_Script_input_gamepad_is_axis, self, other, gamepad, check)) {
                frame.Line(39);
                const Value value = Call(twl_Script_input_gamepad_value, self, other, gamepad, check);
                frame.Line(40);
                const Value mini = Get(Call(twl_Script_input_axis_threshold_get, self, other, check, playerIndex),
                                       n_mini);
                if (Call(f_abs, self, other, value) - mini > Real(kAxisMargin) &&
                    Filter(self, other, check, ignore, allow)) {
                    frame.Line(41);
                    if (returnBoolean) return Bool(true);
                    frame.Line(42);
                    const Value binding = Call(twl_Script_input_binding_gamepad_axis, self, other, check,
                                               Bool(value < Real(0)));
                    return CallMember(binding, n___gamepad_set, self, gamepad);
                }
            } else if (frame.Line(44), Call(twl_Script_input_gamepad_check, self, other, gamepad, check) &&
                                           Filter(self, other, check, ignore, allow)) {
                frame.Line(45);
                if (returnBoolean) return Bool(true);
                frame.Line(46);
                return CallMember(Call(twl_Script_input_binding_gamepad_button, self, other, check), n___gamepad_set,
                                  self, gamepad);
            }
        }
    }
    frame.Line(52);
    return Undefined();
}

// The file's global script: the function becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(__input_source_scan_for_binding)
{
    frame.Line(1);
    SetGlobal(n___input_source_scan_for_binding, Method(twl_Script___input_source_scan_for_binding, self));
    return Undefined();
}
