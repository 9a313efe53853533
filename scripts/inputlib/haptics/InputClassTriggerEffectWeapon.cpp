// The "weapon" trigger effect (__input_class_trigger_effect_weapon): resistance between a start and
// an end position that gives way past the end, at a strength. The end is bounded below by the
// start as the game gave it, before the start's own limits: it may lie below a start raised to 2.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___apply_ps5, twl_Script___input_class_trigger_effect_weapon___apply_ps5},
    {n___steam_get_state, twl_Script___input_class_trigger_effect_weapon___steam_get_state},
};

} // namespace

//  1 static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) {
//  2     return ps5_gamepad_set_trigger_effect_weapon(_gamepad_index, _trigger, __params.start_position, __params.end_position, __params.strength*_strength_scale);
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_weapon___apply_ps5)
{
    frame.Line(2);
    const Value params = Get(self, n___params);
    return Call(f_ps5_gamepad_set_trigger_effect_weapon, self, other, frame.Arg(0), frame.Arg(1),
                Get(params, n_start_position), Get(params, n_end_position), Get(params, n_strength) * frame.Arg(2));
}

//  1 static __steam_get_state = function(_gamepad_index, _trigger) {
//  2     var _value = input_gamepad_value(_gamepad_index, _trigger);
//  3     if (_value > min(9.9, __params.end_position + 2)/10) return 5;   (int64s)
//  4     if (_value >= __params.start_position/10) return 4;
//  5     return 3;
//  6 };
TWL_SCRIPT(__input_class_trigger_effect_weapon___steam_get_state)
{
    frame.Line(2);
    const Value value = TriggerValue(self, other, frame.Arg(0), frame.Arg(1));
    const Value params = Get(self, n___params);
    frame.Line(3);
    if (value > Call(f_min, self, other, Real(9.9), Get(params, n_end_position) + Real(2)) / Real(10)) return Int64(5);
    frame.Line(4);
    if (value >= Get(params, n_start_position) / Real(10)) return Int64(4);
    frame.Line(5);
    return Int64(3);
}

//  1 function __input_class_trigger_effect_weapon(_start_position, _end_position, _strength) constructor {
//  2     static __mode_name = "weapon";
//  3     static __mode = 2;   (an int64)
//  4     static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) { ... };
//  5     static __steam_get_state = function(_gamepad_index, _trigger) { ... };
//  6     __params = {
//  7         start_position: min(7, max(2, 10*_start_position)),
//  8         end_position: min(8, max(10*_end_position, 10*_start_position)),
//  9         strength: min(8, max(0, 8*_strength)),
// 10     };
// 11 }
TWL_CONSTRUCTOR(__input_class_trigger_effect_weapon)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___mode_name, kWeapon);
        frame.Line(3);
        Set(statics, n___mode, Int64(2));
        frame.Line(4);
        SetSharedMethods(statics, kMethods);
    }
    frame.Line(7);
    const Value start = Limited(self, other, Real(10) * frame.Arg(0), Real(2), Real(7));
    frame.Line(8);
    const Value end = Call(f_min, self, other, Real(8),
                           Call(f_max, self, other, Real(10) * frame.Arg(1), Real(10) * frame.Arg(0)));
    frame.Line(9);
    const Value strength = Limited(self, other, Real(8) * frame.Arg(2), Real(0), Real(8));
    frame.Line(6);
    Set(self, n___params, Struct({{n_start_position, start}, {n_end_position, end}, {n_strength, strength}}));
    return Undefined();
}
