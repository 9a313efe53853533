// Hot-swap, the single-player source mode: whatever device was used last becomes player 0's
// source. __input_hotswap_tick runs once per system tick in that mode, as player 0, and searches
// only when INPUT_HOTSWAP_DELAY milliseconds have passed since player 0's sources last changed
// (or its own gamepad last showed activity); __input_hotswap_tick_input is the search: player
// 0's own gamepad (held activity keeps it), then the free gamepads (only new activity takes
// over: a fresh press, or a stick past its threshold that moved more than 0.1), the keyboard,
// the mouse. Gamepads are looked at only when some default profile binds one.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr double gp_face1 = 32769;
constexpr double gp_face2 = 32770;
constexpr double gp_face3 = 32771;
constexpr double gp_face4 = 32772;
constexpr double gp_shoulderl = 32773;
constexpr double gp_shoulderr = 32774;
constexpr double gp_start = 32778;
constexpr double gp_stickl = 32779;
constexpr double gp_stickr = 32780;
constexpr double gp_guide = 32889;
constexpr double gp_misc1 = 32890;
constexpr double gp_paddle1 = 32892;
constexpr double gp_paddle2 = 32893;
constexpr double gp_paddle3 = 32894;
constexpr double gp_paddle4 = 32895;
// How far a free gamepad's stick must move in one tick to take over.
constexpr double kAxisTakeOverDelta = 0.1;

// How a control shows activity.
enum class Rule {
    Button,        // held, or pressed
    DPad,          // held, or pressed with a change of value
    TriggerButton, // as a button, only where the gamepad does not read it from an axis
};

struct ControlRow {
    double control;
    Rule rule;
};

const ControlRow kControls[] = {
    {gp_face1, Rule::Button},
    {gp_face2, Rule::Button},
    {gp_face3, Rule::Button},
    {gp_face4, Rule::Button},
    {gp_shoulderl, Rule::Button},
    {gp_shoulderr, Rule::Button},
    {gp_start, Rule::Button},
    {gp_select, Rule::Button},
    {gp_stickl, Rule::Button},
    {gp_stickr, Rule::Button},
    {gp_padu, Rule::DPad},
    {gp_padd, Rule::DPad},
    {gp_padl, Rule::DPad},
    {gp_padr, Rule::DPad},
    {gp_shoulderlb, Rule::TriggerButton},
    {gp_shoulderrb, Rule::TriggerButton},
    {gp_guide, Rule::Button},
    {gp_misc1, Rule::Button},
    {gp_touchpad, Rule::Button},
    {gp_paddle1, Rule::Button},
    {gp_paddle2, Rule::Button},
    {gp_paddle3, Rule::Button},
    {gp_paddle4, Rule::Button},
};

const double kAxes[] = {gp_shoulderlb, gp_shoulderrb, gp_axislh, gp_axislv, gp_axisrh, gp_axisrv};

// Whether slot g shows activity: held (a control down, a stick past player 0's threshold) for
// player 0's own gamepad, new (a control gone down, a stick past it that moved) for the others.
bool ShowsActivity(PTObjectBase* self, PTObjectBase* other, const Value& g, bool fresh)
{
    for (const ControlRow& row : kControls) {
        const Value control = Real(row.control);
        if (row.rule == Rule::TriggerButton && Call(twl_Script_input_gamepad_is_axis, self, other, g, control))
            continue;
        if (!fresh) {
            if (Call(twl_Script_input_gamepad_check, self, other, g, control)) return true;
            continue;
        }
        if (!Call(twl_Script_input_gamepad_check_pressed, self, other, g, control)) continue;
        if (row.rule != Rule::DPad || Call(twl_Script_input_gamepad_delta, self, other, g, control) != Real(0))
            return true;
    }
    if (!INPUT_HOTSWAP_ON_GAMEPAD_AXIS()) return false;
    const Value epsilon = Call(f_math_get_epsilon, self, other);
    for (double axis : kAxes) {
        const Value control = Real(axis);
        const Value threshold = Get(Call(twl_Script_input_axis_threshold_get, self, other, control, Real(0)), n_mini);
        const Value value = Call(twl_Script_input_gamepad_value, self, other, g, control);
        if (!(Call(f_abs, self, other, value) - threshold > epsilon)) continue;
        if (!fresh) return true;
        const double delta =
            Call(f_abs, self, other, Call(twl_Script_input_gamepad_delta, self, other, g, control)).ToReal();
        if (delta - kAxisTakeOverDelta > epsilon.ToReal()) return true;
    }
    return false;
}

bool Available(PTObjectBase* self, PTObjectBase* other, const Value& source)
{
    return bool(Call(twl_Script_input_source_is_available, self, other, source));
}

} // namespace

//  1 function __input_hotswap_tick_input() {
//  2     if (global.__input_any_gamepad_binding_defined) {
//  3         var _g = 0;
//  4         repeat(array_length(global.__input_source_gamepad)) {
//  5             if (gamepad_is_connected(_g) && input_source_using(global.__input_source_gamepad[_g]) && <slot _g shows held activity>) {
//  6                 global.__input_players[0].__last_input_time = global.__input_current_time;
//  7                 return global.__input_source_gamepad[_g];
//  8             }
//  9             ++_g;
// 10         }
// 11         var _downwards = (os_type != 24) && ((os_type == os_macosx) || ((os_type == os_windows) && !global.__input_using_steamworks) || ((os_type == os_linux) && global.__input_using_steamworks));
// 12         var _n = array_length(global.__input_source_gamepad);
// 13         var _i = 0;
// 14         repeat(_n) {
// 15             var _g = _downwards ? (_n - 1 - _i) : _i;
// 16             if (gamepad_is_connected(_g) && input_source_is_available(global.__input_source_gamepad[_g]) && <slot _g shows new activity>) return global.__input_source_gamepad[_g];
// 17             ++_i;
// 18         }
// 19     }
// 20     if (global.__input_any_keyboard_binding_defined && input_source_is_available(global.__input_source_keyboard) && keyboard_check(vk_anykey) && !__input_key_is_ignored(__input_keyboard_key())) return global.__input_source_keyboard;
// 21     if (input_source_is_available(global.__input_source_mouse) && ((INPUT_HOTSWAP_ON_MOUSE_MOVEMENT && global.__input_pointer_moved) || input_mouse_check(mb_any) || mouse_wheel_up() || mouse_wheel_down())) return global.__input_source_mouse;
// 22     return undefined;
// 23 }
TWL_SCRIPT(__input_hotswap_tick_input)
{
    frame.Line(2);
    if (GetGlobal(n___input_any_gamepad_binding_defined)) {
        frame.Line(4);
        const Value sources = GetGlobal(n___input_source_gamepad);
        const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
        for (int32_t g = 0; g < count; ++g) {
            frame.Line(5);
            const Value slot = Real(g);
            const Value source = sources.At(g);
            if (Call(f_gamepad_is_connected, self, other, slot) &&
                Call(twl_Script_input_source_using, self, other, source) && ShowsActivity(self, other, slot, false)) {
                frame.Line(6);
                Set(GetGlobal(n___input_players).At(0), n___last_input_time, GetGlobal(n___input_current_time));
                frame.Line(7);
                return source;
            }
        }
        frame.Line(11);
        const bool downwards = !OsTypeIs(24) && (OsTypeIs(kOsMacOs) ||
                                                 (OsTypeIs(kOsWindows) && !GetGlobal(n___input_using_steamworks)) ||
                                                 (OsTypeIs(kOsLinux) && bool(GetGlobal(n___input_using_steamworks))));
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(15);
            const int32_t g = downwards ? count - 1 - i : i;
            frame.Line(16);
            const Value slot = Real(g);
            const Value source = sources.At(g);
            if (Call(f_gamepad_is_connected, self, other, slot) && Available(self, other, source) &&
                ShowsActivity(self, other, slot, true))
                return source;
        }
    }
    frame.Line(20);
    const Value keyboard = GetGlobal(n___input_source_keyboard);
    if (GetGlobal(n___input_any_keyboard_binding_defined) && Available(self, other, keyboard) &&
        KeyboardCheck_Fast(int32_t(vk_anykey)) != 0 &&
        !Call(twl_Script___input_key_is_ignored, self, other, Call(twl_Script___input_keyboard_key, self, other)))
        return keyboard;
    frame.Line(21);
    const Value mouse = GetGlobal(n___input_source_mouse);
    if (Available(self, other, mouse) &&
        ((INPUT_HOTSWAP_ON_MOUSE_MOVEMENT() && bool(GetGlobal(n___input_pointer_moved))) ||
         Call(twl_Script_input_mouse_check, self, other, Real(-1)) || Call(f_mouse_wheel_up, self, other) ||
         Call(f_mouse_wheel_down, self, other)))
        return mouse;
    frame.Line(22);
    return Undefined();
}

//  1 function __input_hotswap_tick() {
//  2     with (global.__input_players[0]) {
//  3         if (__ghost) { __input_trace("Warning! Cannot hotswap because player 0 is a ghost"); return false; }
//  4         if ((__last_input_time < 0) || (global.__input_current_time - __last_input_time > INPUT_HOTSWAP_DELAY)) {
//  5             var _new_source = __input_hotswap_tick_input();
//  6             if ((_new_source != undefined) && !__source_contains(_new_source)) {
//  7                 input_source_set(_new_source, 0, INPUT_HOTSWAP_AUTO_PROFILE);
//  8                 var _callback = INPUT_HOTSWAP_CALLBACK;
//  9                 if (is_method(_callback)) _callback();
// 10                 else if (is_numeric(_callback) && script_exists(_callback)) script_execute(_callback);
// 11                 else if (_callback != undefined) __input_error("INPUT_HOTSWAP_CALLBACK set to an illegal value (typeof=", typeof(_callback), ")");
// 12             }
// 13         }
// 14     }
// 15 }
TWL_SCRIPT(__input_hotswap_tick)
{
    Value result = Undefined();
    frame.Line(2);
    With(GetGlobal(n___input_players).At(0), self, other, [&] {
        frame.Line(3);
        if (Get(self, n___ghost)) {
            ReportTrace(self, other, kCannotHotswapGhost);
            result = Bool(false);
            return;
        }
        frame.Line(4);
        const Value last = Get(self, n___last_input_time);
        if (!(last < Real(0)) && !(GetGlobal(n___input_current_time) - last > INPUT_HOTSWAP_DELAY())) return;
        frame.Line(5);
        const Value found = Call(twl_Script___input_hotswap_tick_input, self, other);
        frame.Line(6);
        if (found.IsUndefined() || CallOwn(self, n___source_contains, found)) return;
        frame.Line(7);
        Call(twl_Script_input_source_set, self, other, found, Real(0), INPUT_HOTSWAP_AUTO_PROFILE());
        frame.Line(8);
        const Value callback = INPUT_HOTSWAP_CALLBACK(self, other);
        frame.Line(9);
        if (Call(f_is_method, self, other, callback)) {
            CallMethod(callback, self, other);
        } else if (frame.Line(10),
                   Call(f_is_numeric, self, other, callback) && Call(f_script_exists, self, other, callback)) {
            Call(f_script_execute, self, other, callback);
        } else if (frame.Line(11), !callback.IsUndefined()) {
            ReportError(self, other, kHotswapCallbackIllegal, Call(f_typeof, self, other, callback), kCloseBracket);
        }
    });
    return result;
}
