// The "feedback" trigger effect (__input_class_trigger_effect_feedback): resistance from a
// position of the trigger's travel on, at a strength; its Steam state says whether the trigger has
// reached the position.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___apply_ps5, twl_Script___input_class_trigger_effect_feedback___apply_ps5},
    {n___steam_get_state, twl_Script___input_class_trigger_effect_feedback___steam_get_state},
};

} // namespace

//  1 static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) {
//  2     return ps5_gamepad_set_trigger_effect_feedback(_gamepad_index, _trigger, __params.position, __params.strength*_strength_scale);
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_feedback___apply_ps5)
{
    frame.Line(2);
    const Value params = Get(self, n___params);
    return Call(f_ps5_gamepad_set_trigger_effect_feedback, self, other, frame.Arg(0), frame.Arg(1),
                Get(params, n_position), Get(params, n_strength) * frame.Arg(2));
}

//  1 static __steam_get_state = function(_gamepad_index, _trigger) {
//  2     return (input_gamepad_value(_gamepad_index, _trigger) >= __params.position/10) ? 2 : 1;   (int64s)
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_feedback___steam_get_state)
{
    frame.Line(2);
    const Value value = TriggerValue(self, other, frame.Arg(0), frame.Arg(1));
    return Int64(value >= Get(Get(self, n___params), n_position) / Real(10) ? 2 : 1);
}

//  1 function __input_class_trigger_effect_feedback(_position, _strength) constructor {
//  2     static __mode_name = "feedback";
//  3     static __mode = 1;   (an int64)
//  4     static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) { ... };
//  5     static __steam_get_state = function(_gamepad_index, _trigger) { ... };
//  6     __params = {
//  7         position: min(9, max(0, 10*_position)),
//  8         strength: min(8, max(0, 8*_strength)),
//  9     };
// 10 }
TWL_CONSTRUCTOR(__input_class_trigger_effect_feedback)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___mode_name, kFeedback);
        frame.Line(3);
        Set(statics, n___mode, Int64(1));
        frame.Line(4);
        SetSharedMethods(statics, kMethods);
    }
    frame.Line(7);
    const Value position = Limited(self, other, Real(10) * frame.Arg(0), Real(0), Real(9));
    frame.Line(8);
    const Value strength = Limited(self, other, Real(8) * frame.Arg(1), Real(0), Real(8));
    frame.Line(6);
    Set(self, n___params, Struct({{n_position, position}, {n_strength, strength}}));
    return Undefined();
}
