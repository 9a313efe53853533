// input_binding_test_collisions: the slots of a player's profile that already hold the input of a
// binding (the same label; in the multidevice mode also the same gamepad, or one of the two not
// tied to a gamepad), one record {verb, alternate} each, in verb then slot order, the verb tested
// among them. Verbs of two different groups never collide.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_test_collisions(_verb, _binding, _player_index = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     if (variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("\"", _verb, "\" is a chord verb. Verbs passed to this function must be basic verb");
//  4     if (variable_struct_exists(global.__input_combo_verb_dict, _verb)) __input_error("\"", _verb, "\" is a combo verb. Verbs passed to this function must be basic verb");
//  5     if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not recognised");
//  6     __input_verify_player_index(_player_index);
//  7     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
//  8     if (!input_value_is_binding(_binding)) __input_error("Value provided is not a binding");
//  9     var _group = input_verb_get_group(_verb);
// 10     var _output_array = [];
// 11     with (global.__input_players[_player_index]) {
// 12         _profile_name = __profile_get(_profile_name);
// 13         if (_profile_name == undefined) {
// 14             __input_trace("Warning! Cannot test binding collisions, profile was <undefined>");
// 15             return _output_array;
// 16         }
// 17         var _v = 0;
// 18         repeat(array_length(global.__input_basic_verb_array)) {
// 19             var _other_verb = global.__input_basic_verb_array[_v];
// 20             var _other_group = (_group == undefined) ? undefined : input_verb_get_group(_other_verb);
// 21             if ((_group == undefined) || (_other_group == undefined) || (_group == _other_group)) {
// 22                 var _a = 0;
// 23                 repeat(INPUT_MAX_ALTERNATE_BINDINGS) {
// 24                     var _other = __binding_get(_profile_name, _other_verb, _a);
// 25                     if (is_struct(_other) && (_other.__label == _binding.__label)
// 26                     && ((global.__input_source_mode != INPUT_SOURCE_MODE.MULTIDEVICE) || (_other.__gamepad_index == _binding.__gamepad_index) || (_other.__gamepad_index == undefined) || (_binding.__gamepad_index == undefined))) {
// 27                         array_push(_output_array, { verb: _other_verb, alternate: _a });
// 28                     }
// 29                     ++_a;
// 30                 }
// 31             }
// 32             ++_v;
// 33         }
// 34     }
// 35     return _output_array;
// 36 }
TWL_SCRIPT(input_binding_test_collisions)
{
    const Value verb = frame.Arg(0);
    const Value binding = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    Value profileName = frame.Arg(3);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(6);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(7);
    if (!CheckProfile(self, other, profileName, playerIndex)) return Undefined();
    frame.Line(8);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
        ReportError(self, other, kValueNotABinding);
        return Undefined();
    }
    frame.Line(9);
    const Value group = Call(twl_Script_input_verb_get_group, self, other, verb);
    frame.Line(10);
    const Value output = Array();
    frame.Line(12);
    const Value player = GetGlobal(n___input_players).At(playerIndex);
    profileName = CallMember(player, n___profile_get, self, profileName);
    frame.Line(13);
    if (profileName.IsUndefined()) {
        frame.Line(14);
        ReportTrace(self, other, kCannotTestCollisions);
        return output;
    }
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const Value label = Get(binding, n___label);
    const Value gamepad = Get(binding, n___gamepad_index);
    const bool multidevice = GetGlobal(n___input_source_mode) == Int64(kSourceModeMultidevice);
    frame.Line(18);
    const int32_t verbCount = Call(f_array_length, self, other, verbs).ToInt32();
    for (int32_t v = 0; v < verbCount; ++v) {
        frame.Line(19);
        const Value otherVerb = verbs.At(Real(v));
        frame.Line(20);
        const Value otherGroup = group.IsUndefined() ? Undefined()
                                                     : Call(twl_Script_input_verb_get_group, self, other, otherVerb);
        frame.Line(21);
        if (!group.IsUndefined() && !otherGroup.IsUndefined() && !QuietEqual(group, otherGroup)) continue;
        frame.Line(23);
        const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
        for (int32_t a = 0; a < alternates; ++a) {
            frame.Line(24);
            const Value slot = CallMember(player, n___binding_get, self, profileName, otherVerb, Real(a));
            frame.Line(25);
            if (!Call(f_is_struct, self, other, slot) || !QuietEqual(Get(slot, n___label), label)) continue;
            frame.Line(26);
            const Value slotGamepad = Get(slot, n___gamepad_index);
            if (multidevice && !QuietEqual(slotGamepad, gamepad) && !slotGamepad.IsUndefined() &&
                !gamepad.IsUndefined())
                continue;
            frame.Line(27);
            Call(f_array_push, self, other, output, Struct({{n_verb, otherVerb}, {n_alternate, Real(a)}}));
        }
    }
    frame.Line(35);
    return output;
}
