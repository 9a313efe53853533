// The "vibration" trigger effect (__input_class_trigger_effect_vibration): the trigger vibrates
// from a position of its travel on, at an amplitude and a frequency; its Steam state says whether
// the trigger has reached the position.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___apply_ps5, twl_Script___input_class_trigger_effect_vibration___apply_ps5},
    {n___steam_get_state, twl_Script___input_class_trigger_effect_vibration___steam_get_state},
};

} // namespace

//  1 static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) {
//  2     return ps5_gamepad_set_trigger_effect_vibration(_gamepad_index, _trigger, __params.position, __params.amplitude*_strength_scale, __params.frequency);
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_vibration___apply_ps5)
{
    frame.Line(2);
    const Value params = Get(self, n___params);
    return Call(f_ps5_gamepad_set_trigger_effect_vibration, self, other, frame.Arg(0), frame.Arg(1),
                Get(params, n_position), Get(params, n_amplitude) * frame.Arg(2), Get(params, n_frequency));
}

//  1 static __steam_get_state = function(_gamepad_index, _trigger) {
//  2     return (input_gamepad_value(_gamepad_index, _trigger) >= __params.position/10) ? 7 : 6;   (int64s)
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_vibration___steam_get_state)
{
    frame.Line(2);
    const Value value = TriggerValue(self, other, frame.Arg(0), frame.Arg(1));
    return Int64(value >= Get(Get(self, n___params), n_position) / Real(10) ? 7 : 6);
}

//  1 function __input_class_trigger_effect_vibration(_position, _amplitude, _frequency) constructor {
//  2     static __mode_name = "vibration";
//  3     static __mode = 3;   (an int64)
//  4     static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) { ... };
//  5     static __steam_get_state = function(_gamepad_index, _trigger) { ... };
//  6     __params = {
//  7         position: min(9, max(0, 10*_position)),
//  8         amplitude: min(8, max(0, 8*_amplitude)),
//  9         frequency: min(255, max(0, 255*_frequency)),
// 10     };
// 11 }
TWL_CONSTRUCTOR(__input_class_trigger_effect_vibration)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___mode_name, kVibration);
        frame.Line(3);
        Set(statics, n___mode, Int64(3));
        frame.Line(4);
        SetSharedMethods(statics, kMethods);
    }
    frame.Line(7);
    const Value position = Limited(self, other, Real(10) * frame.Arg(0), Real(0), Real(9));
    frame.Line(8);
    const Value amplitude = Limited(self, other, Real(8) * frame.Arg(1), Real(0), Real(8));
    frame.Line(9);
    const Value frequency = Limited(self, other, Real(255) * frame.Arg(2), Real(0), Real(255));
    frame.Line(6);
    Set(self, n___params, Struct({{n_position, position}, {n_amplitude, amplitude}, {n_frequency, frequency}}));
    return Undefined();
}
