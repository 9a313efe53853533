// The "off" trigger effect (__input_class_trigger_effect_off): no parameters; on the console it
// turns the trigger's effect off, and its Steam state is always 0.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___apply_ps5, twl_Script___input_class_trigger_effect_off___apply_ps5},
    {n___steam_get_state, twl_Script___input_class_trigger_effect_off___steam_get_state},
};

} // namespace

//  1 static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) {
//  2     return ps5_gamepad_set_trigger_effect_off(_gamepad_index, _trigger);
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_off___apply_ps5)
{
    frame.Line(2);
    return Call(f_ps5_gamepad_set_trigger_effect_off, self, other, frame.Arg(0), frame.Arg(1));
}

//  1 static __steam_get_state = function(_gamepad_index, _trigger) {
//  2     return 0;   (an int64)
//  3 };
TWL_SCRIPT(__input_class_trigger_effect_off___steam_get_state)
{
    frame.Line(2);
    return Int64(0);
}

//  1 function __input_class_trigger_effect_off() constructor {
//  2     static __mode_name = "off";
//  3     static __mode = 0;   (an int64)
//  4     static __apply_ps5 = function(_gamepad_index, _trigger, _strength_scale) { ... };
//  5     static __steam_get_state = function(_gamepad_index, _trigger) { ... };
//  6     __params = {};
//  7 }
TWL_CONSTRUCTOR(__input_class_trigger_effect_off)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___mode_name, kOff);
        frame.Line(3);
        Set(statics, n___mode, Int64(0));
        frame.Line(4);
        SetSharedMethods(statics, kMethods);
    }
    frame.Line(6);
    Set(self, n___params, Struct({}));
    return Undefined();
}
