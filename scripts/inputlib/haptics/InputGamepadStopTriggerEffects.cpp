// __input_gamepad_stop_trigger_effects: both triggers of a slot's gamepad (of every slot for all)
// get a fresh off effect; what the players remember stays, so a re-apply restores it. A negative
// slot, an empty one and one at or past the end of the gamepad array do nothing: the last would
// otherwise raise the array's bounds error out of a player's pause or a source change.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_gamepad_stop_trigger_effects(_gamepad_index) {
//  2     if (_gamepad_index == all) {
//  3         var _i = 0; repeat(array_length(global.__input_gamepads)) { __input_gamepad_stop_trigger_effects(_i); ++_i; }
//  4         return;
//  5     }
//  6     if ((_gamepad_index < 0) || (_gamepad_index >= array_length(global.__input_gamepads))) return;
//  7     var _gamepad = global.__input_gamepads[_gamepad_index];
//  8     if (is_struct(_gamepad)) {
//  9         _gamepad.__trigger_effect_apply(gp_shoulderlb, new __input_class_trigger_effect_off());
// 10         _gamepad.__trigger_effect_apply(gp_shoulderrb, new __input_class_trigger_effect_off());
// 11     }
// 12 }
TWL_SCRIPT(__input_gamepad_stop_trigger_effects)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (QuietEqual(index, Real(kAll))) {
        frame.Line(3);
        const int32_t count = Call(f_array_length, self, other, GetGlobal(n___input_gamepads)).ToInt32();
        for (int32_t i = 0; i < count; ++i) Call(twl_Script___input_gamepad_stop_trigger_effects, self, other, Real(i));
        return Undefined();
    }
    frame.Line(6);
    const Value gamepads = GetGlobal(n___input_gamepads);
    if (index < Real(0) || index >= Call(f_array_length, self, other, gamepads)) return Undefined();
    frame.Line(7);
    const Value gamepad = gamepads.At(index);
    frame.Line(8);
    if (Call(f_is_struct, self, other, gamepad)) {
        frame.Line(9);
        CallMember(gamepad, n___trigger_effect_apply, self, Real(gp_shoulderlb),
                   New(twl_Script___input_class_trigger_effect_off, self, other));
        frame.Line(10);
        CallMember(gamepad, n___trigger_effect_apply, self, Real(gp_shoulderrb),
                   New(twl_Script___input_class_trigger_effect_off, self, other));
    }
    return Undefined();
}
