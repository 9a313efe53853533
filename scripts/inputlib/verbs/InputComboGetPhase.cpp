// input_combo_get_phase: the phase a player's combo waits for (0 for the first, the phase count
// once it is done), of a player (0 by default).

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_combo_get_phase(_combo_name, _player_index = 0) {
// 2     __input_verify_player_index(_player_index);
// 3     var _combo_state = variable_struct_get(global.__input_players[_player_index].__combo_state_dict, _combo_name);
// 4     if (!is_struct(_combo_state)) __input_error("Combo not recognised (", _combo_name, ")");
// 5     return _combo_state.__phase;
// 6 }
TWL_SCRIPT(input_combo_get_phase)
{
    const Value name = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    const Value state = Call(f_variable_struct_get, self, other,
                             Get(GetGlobal(n___input_players).At(playerIndex), n___combo_state_dict), name);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, state)) {
        ReportError(self, other, kComboNotRecognised, name, kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    return Get(state, n___phase);
}
