// input_binding_get: the binding in one slot of a player's profile, the stored struct itself, so a
// change to it is the player's; for "default", a copy of the template player's, so the default
// profiles cannot be changed through it.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_get(_verb, _player_index = 0, _alternate = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     <the alternate check>
//  4     <the verb check: basic verbs only>
//  5     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
//  6     if (is_string(_player_index)) {
//  7         if (_player_index == "default") {
//  8             if (_profile_name == undefined) __input_error("Source must be specified when getting a binding from the default player");
//  9             return global.__input_default_player.__binding_get(_profile_name, _verb, _alternate).__duplicate();
// 10         }
// 11         __input_error("Player \"", _player_index, "\" not supported");
// 12     }
// 13     __input_verify_player_index(_player_index);
// 14     return global.__input_players[_player_index].__binding_get(_profile_name, _verb, _alternate);
// 15 }
TWL_SCRIPT(input_binding_get)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    const Value alternate = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value profileName = frame.Arg(3);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!CheckAlternate(self, other, alternate)) return Undefined();
    frame.Line(4);
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(5);
    if (!CheckProfile(self, other, profileName, playerIndex)) return Undefined();
    frame.Line(6);
    if (Call(f_is_string, self, other, playerIndex)) {
        frame.Line(7);
        if (QuietEqual(playerIndex, kDefaultPlayerName)) {
            frame.Line(8);
            if (profileName.IsUndefined()) {
                ReportError(self, other, kDefaultNeedsProfile);
                return Undefined();
            }
            frame.Line(9);
            const Value binding = CallMember(GetGlobal(n___input_default_player), n___binding_get, self, profileName,
                                             verb, alternate);
            return CallMember(binding, n___duplicate, self);
        }
        frame.Line(11);
        ReportError(self, other, kPlayerQuote, playerIndex, kNotSupported);
        return Undefined();
    }
    frame.Line(13);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(14);
    return CallMember(GetGlobal(n___input_players).At(playerIndex), n___binding_get, self, profileName, verb,
                      alternate);
}
