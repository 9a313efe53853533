// A player's rumble, adaptive triggers and light-bar colour, driven into the gamepad it plays
// with (the first connected gamepad among its sources): vibration events queued and mixed once a
// tick into one left and one right motor value scaled by the player's strength; trigger effects
// applied and remembered per trigger, paused and resumed; the colour given to every gamepad
// source.
//
// An event added while the player has no gamepad is dropped with a warning: nothing drains the
// queue then, so a keyboard player would collect every event of the run, and a pad plugged in
// later would play them all at once, summed. Events already queued when the pad goes away wait.
// A trigger effect that is not a struct (one never set, re-applied) is not sent.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The gamepad struct in a slot, or undefined for an empty slot.
Value GamepadIn(const Value& slot)
{
    return GetGlobal(n___input_gamepads).At(slot);
}

} // namespace

//  1 static __vibration_add_event = function(_event) {
//  2     if (__vibration_paused && !_event.__force) {
//  3         __input_trace("Warning! New vibration event ignored, player ", __index, " vibration is paused");
//  4         return;
//  5     }
//  6     if (__source_get_gamepad() < 0) {
//  7         __input_trace("Warning! New vibration event ignored, player ", __index, " has no gamepad");
//  8         return;
//  9     }
// 10     array_push(__vibration_event_array, _event);
// 11 };
TWL_SCRIPT(__input_class_player___vibration_add_event)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    if (Get(self, n___vibration_paused) && !Get(event, n___force)) {
        frame.Line(3);
        ReportTrace(self, other, kVibrationIgnored, Get(self, n___index), kVibrationPaused);
        return Undefined();
    }
    frame.Line(6);
    if (CallOwn(self, n___source_get_gamepad) < Real(0)) {
        frame.Line(7);
        ReportTrace(self, other, kVibrationIgnored, Get(self, n___index), kHasNoGamepad);
        return Undefined();
    }
    frame.Line(10);
    Call(f_array_push, self, other, Get(self, n___vibration_event_array), event);
    return Undefined();
}

//  1 static __tick_vibration = function() {
//  2     if (!__connected || (global.__input_source_mode == 3) || (global.__input_source_mode == 4)) return;
//  3     var _gamepad = __source_get_gamepad();
//  4     if (_gamepad < 0) return;
//  5     var _running = !__vibration_paused;
//  6     var _left = 0;
//  7     var _right = 0;
//  8     var _step = __input_get_time() - __input_get_previous_time();
//  9     var _i = 0;
// 10     repeat(array_length(__vibration_event_array)) {
// 11         var _event = __vibration_event_array[_i];
// 12         var _alive = true;
// 13         if (_running || _event.__force) {
// 14             _alive = _event.__tick(_step);
// 15             _left += _event.__output_left;
// 16             _right += _event.__output_right;
// 17         }
// 18         if (_alive) ++_i; else array_delete(__vibration_event_array, _i, 1);
// 19     }
// 20     var _struct = global.__input_gamepads[_gamepad];
// 21     if (is_struct(_struct)) _struct.__vibration_set(__vibration_strength*_left, __vibration_strength*_right);
// 22 };
TWL_SCRIPT(__input_class_player___tick_vibration)
{
    frame.Line(2);
    const Value mode = GetGlobal(n___input_source_mode);
    if (!Get(self, n___connected) || QuietEqual(mode, Real(3)) || QuietEqual(mode, Real(4))) return Undefined();
    frame.Line(3);
    const Value gamepad = CallOwn(self, n___source_get_gamepad);
    frame.Line(4);
    if (gamepad < Real(0)) return Undefined();
    frame.Line(5);
    const bool running = !Get(self, n___vibration_paused);
    frame.Line(6);
    Value left = Real(0);
    frame.Line(7);
    Value right = Real(0);
    frame.Line(8);
    const Value step = Call(twl_Script___input_get_time, self, other) -
                       Call(twl_Script___input_get_previous_time, self, other);
    frame.Line(10);
    const Value events = Get(self, n___vibration_event_array);
    const int32_t count = Call(f_array_length, self, other, events).ToInt32();
    int32_t i = 0;
    for (int32_t visit = 0; visit < count; ++visit) {
        frame.Line(11);
        const Value event = events.At(i);
        frame.Line(12);
        bool alive = true;
        frame.Line(13);
        if (running || Get(event, n___force)) {
            frame.Line(14);
            alive = bool(CallMember(event, n___tick, self, step));
            frame.Line(15);
            left += Get(event, n___output_left);
            frame.Line(16);
            right += Get(event, n___output_right);
        }
        frame.Line(18);
        if (alive)
            ++i;
        else
            Call(f_array_delete, self, other, events, Real(i), Real(1));
    }
    frame.Line(20);
    const Value gamepadStruct = GamepadIn(gamepad);
    frame.Line(21);
    if (Call(f_is_struct, self, other, gamepadStruct)) {
        const Value strength = Get(self, n___vibration_strength);
        CallMember(gamepadStruct, n___vibration_set, self, strength * left, strength * right);
    }
    return Undefined();
}

//  1 static __trigger_effect_set = function(_trigger, _effect, _remember) {
//  2     var _gamepad = __source_get_gamepad();
//  3     if ((_gamepad < 0) || !is_struct(global.__input_gamepads[_gamepad]) || !is_struct(_effect)) return;
//  4     if (__trigger_effect_paused) {
//  5         __input_trace("Warning! New trigger effect ignored, player ", __index, " trigger effect is paused");
//  6         return;
//  7     }
//  8     var _intercepted = !global.__input_gamepads[_gamepad].__trigger_effect_apply(_trigger, _effect, __trigger_effect_strength);
//  9     if (!_remember) return;
// 10     if (_trigger == gp_shoulderlb) {
// 11         __trigger_intercepted_left = _intercepted;
// 12         __trigger_effect_left = _effect;
// 13     } else {
// 14         __trigger_intercepted_right = _intercepted;
// 15         __trigger_effect_right = _effect;
// 16     }
// 17 };
TWL_SCRIPT(__input_class_player___trigger_effect_set)
{
    const Value trigger = frame.Arg(0);
    const Value effect = frame.Arg(1);
    const Value remember = frame.Arg(2);
    frame.Line(2);
    const Value gamepad = CallOwn(self, n___source_get_gamepad);
    frame.Line(3);
    if (gamepad < Real(0)) return Undefined();
    const Value gamepadStruct = GamepadIn(gamepad);
    if (!Call(f_is_struct, self, other, gamepadStruct) || !Call(f_is_struct, self, other, effect)) return Undefined();
    frame.Line(4);
    if (Get(self, n___trigger_effect_paused)) {
        frame.Line(5);
        ReportTrace(self, other, kTriggerEffectIgnored, Get(self, n___index), kTriggerEffectPaused);
        return Undefined();
    }
    frame.Line(8);
    const bool intercepted = !CallMember(gamepadStruct, n___trigger_effect_apply, self, trigger, effect,
                                         Get(self, n___trigger_effect_strength));
    frame.Line(9);
    if (!remember) return Undefined();
    frame.Line(10);
    if (QuietEqual(trigger, Real(gp_shoulderlb))) {
        frame.Line(11);
        Set(self, n___trigger_intercepted_left, Bool(intercepted));
        frame.Line(12);
        Set(self, n___trigger_effect_left, effect);
    } else {
        frame.Line(14);
        Set(self, n___trigger_intercepted_right, Bool(intercepted));
        frame.Line(15);
        Set(self, n___trigger_effect_right, effect);
    }
    return Undefined();
}

//  1 static __trigger_effect_pause = function(_state) {
//  2     __trigger_effect_paused = _state;
//  3     if (_state) {
//  4         var _gamepad = __source_get_gamepad();
//  5         if (_gamepad < 0) return;
//  6         __input_gamepad_stop_trigger_effects(_gamepad);
//  7     } else {
//  8         __input_player_apply_trigger_effects(__index);
//  9     }
// 10 };
TWL_SCRIPT(__input_class_player___trigger_effect_pause)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    Set(self, n___trigger_effect_paused, state);
    frame.Line(3);
    if (state) {
        frame.Line(4);
        const Value gamepad = CallOwn(self, n___source_get_gamepad);
        frame.Line(5);
        if (gamepad < Real(0)) return Undefined();
        frame.Line(6);
        Call(twl_Script___input_gamepad_stop_trigger_effects, self, other, gamepad);
    } else {
        frame.Line(8);
        Call(twl_Script___input_player_apply_trigger_effects, self, other, Get(self, n___index));
    }
    return Undefined();
}

//  1 static __color_set = function(_color) {
//  2     var _i = 0;
//  3     repeat(array_length(__source_array)) {
//  4         var _source = __source_array[_i];
//  5         if (_source.__source == 2) with (global.__input_gamepads[_source.__gamepad]) __color_set(_color);
//  6         ++_i;
//  7     }
//  8     __color = _color;
//  9 };
TWL_SCRIPT(__input_class_player___color_set)
{
    const Value color = frame.Arg(0);
    frame.Line(3);
    const Value sources = Get(self, n___source_array);
    const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(4);
        const Value source = sources.At(i);
        frame.Line(5);
        if (!QuietEqual(Get(source, n___source), Int64(kSourceGamepad))) continue;
        const Value gamepadStruct = GamepadIn(Get(source, n___gamepad));
        if (Call(f_is_struct, self, other, gamepadStruct)) CallMember(gamepadStruct, n___color_set, self, color);
    }
    frame.Line(8);
    Set(self, n___color, color);
    return Undefined();
}
