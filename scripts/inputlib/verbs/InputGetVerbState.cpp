// __input_get_verb_state: a player's state of one verb, which every per-verb function looks up
// after the player-index check; a verb the player lacks is reported, and the report ends the
// caller.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_get_verb_state(_verb, _player_index) {
//  2     var _verb_struct = variable_struct_get(global.__input_players[_player_index].__verb_state_dict, _verb);
//  3     if (!is_struct(_verb_struct)) __input_error("Verb not recognised (", _verb, ")");
//  4     return _verb_struct;
//  5 }
TWL_SCRIPT(__input_get_verb_state)
{
    const Value verb = frame.Arg(0);
    frame.Line(2);
    const Value player = GetGlobal(n___input_players).At(frame.Arg(1));
    const Value state = GetByName(Get(player, n___verb_state_dict), verb);
    frame.Line(3);
    if (!Call(f_is_struct, self, other, state)) ReportError(self, other, kVerbNotRecognised, verb, kCloseBracket);
    frame.Line(4);
    return state;
}
