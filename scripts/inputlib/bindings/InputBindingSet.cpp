// input_binding_set: the gate through which a binding reaches a player's profile. Every argument is
// checked, in a fixed order, before the player's __binding_set stores it; a refused call changes
// no profile.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_set(_verb, _binding, _player_index = 0, _alternate = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (_alternate < 0) __input_error("Invalid \"alternate\" argument (", _alternate, ")");
//  5     if (_alternate >= INPUT_MAX_ALTERNATE_BINDINGS) __input_error("\"alternate\" argument too large (", _alternate, " must be less than ", INPUT_MAX_ALTERNATE_BINDINGS, ")\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots");
//  6     if (variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("\"", _verb, "\" is a chord verb. Verbs passed to this function must be basic verb");
//  7     if (variable_struct_exists(global.__input_combo_verb_dict, _verb)) __input_error("\"", _verb, "\" is a combo verb. Verbs passed to this function must be basic verb");
//  8     if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not recognised");
//  9     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
// 10     if (!input_value_is_binding(_binding)) __input_error("Value provided is not a binding");
// 11     global.__input_players[_player_index].__binding_set(_profile_name, _verb, _alternate, _binding);
// 12 }
TWL_SCRIPT(input_binding_set)
{
    const Value verb = frame.Arg(0);
    const Value binding = frame.Arg(1);
    Value alternate = frame.Arg(3);
    const Value profileName = frame.Arg(4);
    if (alternate.IsUndefined()) alternate = Real(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(2));
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    frame.Line(4);
    if (!CheckAlternate(self, other, alternate)) return Undefined();
    frame.Line(6);
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(9);
    if (!CheckProfile(self, other, profileName, playerIndex)) return Undefined();
    frame.Line(10);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
        ReportError(self, other, kValueNotABinding);
        return Undefined();
    }
    frame.Line(11);
    CallMember(player, n___binding_set, self, profileName, verb, alternate, binding);
    return Undefined();
}
