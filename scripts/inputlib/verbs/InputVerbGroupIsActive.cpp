// input_verb_group_is_active: whether a verb group is on for a player (undefined for a group the
// player never entered). The index is not checked: one outside the players fails as an array index.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_verb_group_is_active(_group, _player_index = 0) {
//  2     __input_initialize();
//  3     if (!variable_struct_exists(global.__input_group_to_verbs_dict, _group)) __input_error("Verb group \"", _group, "\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()");
//  4     return global.__input_players[_player_index].__verb_group_is_active(_group);
//  5 }
TWL_SCRIPT(input_verb_group_is_active)
{
    const Value group = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!ExistsByName(GetGlobal(n___input_group_to_verbs_dict), group)) {
        ReportError(self, other, kVerbGroupQuote, group, kVerbGroupDoesntExist);
        return Undefined();
    }
    frame.Line(4);
    return CallMember(GetGlobal(n___input_players).At(playerIndex), n___verb_group_is_active, self, group);
}
