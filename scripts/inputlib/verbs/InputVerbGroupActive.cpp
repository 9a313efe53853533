// input_verb_group_active: a verb group switched on or off for one player; on and exclusive, every
// other group off.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_verb_group_active(_group, _state, _player_index = 0, _exclusive = false) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (!variable_struct_exists(global.__input_group_to_verbs_dict, _group)) __input_error("Verb group \"", _group, "\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()");
//  5     global.__input_players[_player_index].__verb_group_active(_group, _state, _exclusive);
//  6 }
TWL_SCRIPT(input_verb_group_active)
{
    const Value group = frame.Arg(0);
    const Value state = frame.Arg(1);
    const Value exclusive = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(2));
    frame.Line(4);
    if (!ExistsByName(GetGlobal(n___input_group_to_verbs_dict), group)) {
        ReportError(self, other, kVerbGroupQuote, group, kVerbGroupDoesntExist);
        return Undefined();
    }
    frame.Line(5);
    CallMember(player, n___verb_group_active, self, group, state, exclusive);
    return Undefined();
}
