// input_binding_set_safe: a binding put into one slot without leaving two slots of the profile on
// one input: when the input is bound elsewhere, the slot's former binding moves there. The answer
// is whether the slot holds the binding afterwards; the verb is consumed only then, so a refused
// store (no profile resolves, or the profile does not take the binding's kind) neither claims
// success nor swallows the player's next press.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_set_safe(_verb, _binding, _player_index = 0, _alternate = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     <the verb check: basic verbs only>
//  4     __input_verify_player_index(_player_index);
//  5     <the alternate check>
//  6     if (!input_value_is_binding(_binding)) { __input_trace("Warning! Value isn't a binding, ignoring"); return false; }
//  7     var _player = global.__input_players[_player_index];
//  8     var _collisions = input_binding_test_collisions(_verb, _binding, _player_index, _profile_name);
//  9     if (array_length(_collisions) <= 0) {
// 10         input_binding_set(_verb, _binding, _player_index, _alternate, _profile_name);
// 11     } else {
// 12         if (array_length(_collisions) > 1) __input_trace("Warning! More than one binding collision found, resolution may not be desirable");
// 13         _profile_name = _player.__profile_get(_profile_name);
// 14         if (_profile_name == undefined) { __input_trace("Warning! Cannot set binding, profile was <undefined>"); return false; }
// 15         var _collision_verb = _collisions[0].verb;
// 16         var _collision_alternate = _collisions[0].alternate;
// 17         if ((_collision_verb == _verb) && (_collision_alternate == _alternate)) {
// 18             __input_trace("New binding (", input_binding_get_name(_binding), ") is the same as existing binding for profile=", _profile_name, ", verb=", _verb, ", alternate=", _alternate);
// 19             input_consume(_verb, _player_index);
// 20             return true;
// 21         }
// 22         __input_trace("Collision found in profile=", _profile_name, ", verb=", _collision_verb, ", alternate=", _collision_alternate);
// 23         input_binding_swap(_verb, _alternate, _collision_verb, _collision_alternate, _player_index, _profile_name);
// 24         input_binding_set(_verb, _binding, _player_index, _alternate, _profile_name);
// 25     }
// 26     if (_player.__binding_get(_profile_name, _verb, _alternate) != _binding) return false;
// 27     input_consume(_verb, _player_index);
// 28     return true;
// 29 }
TWL_SCRIPT(input_binding_set_safe)
{
    const Value verb = frame.Arg(0);
    const Value binding = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value alternate = frame.Arg(3).IsUndefined() ? Real(0) : frame.Arg(3);
    Value profileName = frame.Arg(4);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(4);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(5);
    if (!CheckAlternate(self, other, alternate)) return Undefined();
    frame.Line(6);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
        ReportTrace(self, other, kValueIsntABinding);
        return Bool(false);
    }
    frame.Line(7);
    const Value player = GetGlobal(n___input_players).At(playerIndex);
    frame.Line(8);
    const Value collisions = Call(twl_Script_input_binding_test_collisions, self, other, verb, binding, playerIndex,
                                  profileName);
    frame.Line(9);
    const Value count = Call(f_array_length, self, other, collisions);
    if (count <= Real(0)) {
        frame.Line(10);
        Call(twl_Script_input_binding_set, self, other, verb, binding, playerIndex, alternate, profileName);
    } else {
        frame.Line(12);
        if (count > Real(1)) ReportTrace(self, other, kMoreThanOneCollision);
        frame.Line(13);
        profileName = CallMember(player, n___profile_get, self, profileName);
        frame.Line(14);
        if (profileName.IsUndefined()) {
            ReportTrace(self, other, kCannotSetBinding);
            return Bool(false);
        }
        frame.Line(15);
        const Value collisionVerb = Get(collisions.At(Real(0)), n_verb);
        frame.Line(16);
        const Value collisionAlternate = Get(collisions.At(Real(0)), n_alternate);
        frame.Line(17);
        if (QuietEqual(collisionVerb, verb) && collisionAlternate == alternate) {
            frame.Line(18);
            ReportTrace(self, other, kNewBindingOpen, Call(twl_Script_input_binding_get_name, self, other, binding),
                        kSameAsExisting, profileName, kCommaVerbIs, verb, kCommaAlternateIs, alternate);
            frame.Line(19);
            Call(twl_Script_input_consume, self, other, verb, playerIndex);
            frame.Line(20);
            return Bool(true);
        }
        frame.Line(22);
        ReportTrace(self, other, kCollisionFoundInProfile, profileName, kCommaVerbIs, collisionVerb, kCommaAlternateIs,
                    collisionAlternate);
        frame.Line(23);
        Call(twl_Script_input_binding_swap, self, other, verb, alternate, collisionVerb, collisionAlternate,
             playerIndex, profileName);
        frame.Line(24);
        Call(twl_Script_input_binding_set, self, other, verb, binding, playerIndex, alternate, profileName);
    }
    frame.Line(26);
    if (!QuietEqual(CallMember(player, n___binding_get, self, profileName, verb, alternate), binding))
        return Bool(false);
    frame.Line(27);
    Call(twl_Script_input_consume, self, other, verb, playerIndex);
    frame.Line(28);
    return Bool(true);
}
