// input_verb_set: a verb of a player (0 by default) takes the value at the player's next update,
// as if an input bound to it had given it (analogue unless told otherwise); one call acts on one
// update. A verb the player lacks is passed over without a word.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_verb_set(_verb, _value, _player_index = 0, _analogue = true) {
//  2     __input_verify_player_index(_player_index);
//  3     global.__input_players[_player_index].__verb_set(_verb, _value, _analogue);
//  4 }
TWL_SCRIPT(input_verb_set)
{
    const Value verb = frame.Arg(0);
    const Value value = frame.Arg(1);
    const Value playerIndex = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value analogue = frame.Arg(3).IsUndefined() ? Bool(true) : frame.Arg(3);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    CallMember(GetGlobal(n___input_players).At(playerIndex), n___verb_set, self, verb, value, analogue);
    return Undefined();
}
