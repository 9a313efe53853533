// input_consume: one verb, an array of verb arguments (nested arrays walked too) or all of a
// player's verbs made inactive until each is pressed anew, so a press acted on is not seen again;
// a combo verb's combo starts over. A verb the player lacks is reported, which ends the call: the
// verbs before it stay consumed.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_consume(_verb, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     if (_verb == all) {
//  4         var _names = variable_struct_get_names(global.__input_players[_player_index].__verb_state_dict);
//  5         var _i = 0; repeat(array_length(_names)) { input_consume(_names[_i], _player_index); ++_i; }
//  6         return;
//  7     }
//  8     if (is_array(_verb)) {
//  9         var _i = 0; repeat(array_length(_verb)) { input_consume(_verb[_i], _player_index); ++_i; }
// 10         return;
// 11     }
// 12     var _verb_struct = __input_get_verb_state(_verb, _player_index);
// 13     _verb_struct.__consumed = true;
// 14     _verb_struct.previous_held = true;
// 15     _verb_struct.__inactive = true;
// 16     _verb_struct.__toggle_state = false;
// 17     var _combo_state = variable_struct_get(global.__input_players[_player_index].__combo_state_dict, _verb);
// 18     if (is_struct(_combo_state)) _combo_state.__reset();
// 19 }
TWL_SCRIPT(input_consume)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    const Value player = GetGlobal(n___input_players).At(playerIndex);
    frame.Line(3);
    if (QuietEqual(verb, Real(kAll))) {
        frame.Line(4);
        const Value names = Call(f_variable_struct_get_names, self, other, Get(player, n___verb_state_dict));
        frame.Line(5);
        const int32_t count = Call(f_array_length, self, other, names).ToInt32();
        for (int32_t i = 0; i < count; ++i) Call(twl_Script_input_consume, self, other, names.At(Real(i)), playerIndex);
        return Undefined();
    }
    frame.Line(8);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(9);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i) Call(twl_Script_input_consume, self, other, verb.At(Real(i)), playerIndex);
        return Undefined();
    }
    frame.Line(12);
    const Value state = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
    frame.Line(13);
    Set(state, n___consumed, Bool(true));
    frame.Line(14);
    Set(state, n_previous_held, Bool(true));
    frame.Line(15);
    Set(state, n___inactive, Bool(true));
    frame.Line(16);
    Set(state, n___toggle_state, Bool(false));
    frame.Line(17);
    const Value combo = Call(f_variable_struct_get, self, other, Get(player, n___combo_state_dict), verb);
    frame.Line(18);
    if (Call(f_is_struct, self, other, combo)) CallMember(combo, n___reset, self);
    return Undefined();
}
