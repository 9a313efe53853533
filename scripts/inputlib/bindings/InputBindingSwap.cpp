// input_binding_swap: the contents of two slots of one profile exchanged, both read before either
// is written, so each slot ends holding the very struct the other held.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_swap(_verb_a, _alternate_a, _verb_b, _alternate_b, _player_index = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
//  5     var _binding_a = input_binding_get(_verb_a, _player_index, _alternate_a, _profile_name);
//  6     var _binding_b = input_binding_get(_verb_b, _player_index, _alternate_b, _profile_name);
//  7     if (_binding_b == undefined) input_binding_remove(_verb_a, _player_index, _alternate_a, _profile_name);
//  8     else input_binding_set(_verb_a, _binding_b, _player_index, _alternate_a, _profile_name);
//  9     if (_binding_a == undefined) input_binding_remove(_verb_b, _player_index, _alternate_b, _profile_name);
// 10     else input_binding_set(_verb_b, _binding_a, _player_index, _alternate_b, _profile_name);
// 11 }
TWL_SCRIPT(input_binding_swap)
{
    const Value verbA = frame.Arg(0);
    const Value alternateA = frame.Arg(1);
    const Value verbB = frame.Arg(2);
    const Value alternateB = frame.Arg(3);
    const Value playerIndex = frame.Arg(4).IsUndefined() ? Real(0) : frame.Arg(4);
    const Value profileName = frame.Arg(5);
    CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(4);
    if (!CheckProfile(self, other, profileName, playerIndex)) return Undefined();
    frame.Line(5);
    const Value bindingA = Call(twl_Script_input_binding_get, self, other, verbA, playerIndex, alternateA, profileName);
    frame.Line(6);
    const Value bindingB = Call(twl_Script_input_binding_get, self, other, verbB, playerIndex, alternateB, profileName);
    frame.Line(7);
    if (bindingB.IsUndefined()) {
        Call(twl_Script_input_binding_remove, self, other, verbA, playerIndex, alternateA, profileName);
    } else {
        frame.Line(8);
        Call(twl_Script_input_binding_set, self, other, verbA, bindingB, playerIndex, alternateA, profileName);
    }
    frame.Line(9);
    if (bindingA.IsUndefined()) {
        Call(twl_Script_input_binding_remove, self, other, verbB, playerIndex, alternateB, profileName);
    } else {
        frame.Line(10);
        Call(twl_Script_input_binding_set, self, other, verbB, bindingA, playerIndex, alternateB, profileName);
    }
    return Undefined();
}
