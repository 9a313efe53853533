// input_axis_threshold_set: a player's thresholds for one gamepad axis, stored unchanged.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_axis_threshold_set(_axis, _min, _max, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__axis_threshold_set(_axis, _min, _max);
//  5 }
TWL_SCRIPT(input_axis_threshold_set)
{
    const Value axis = frame.Arg(0);
    const Value min = frame.Arg(1);
    const Value max = frame.Arg(2);
    Value playerIndex = frame.Arg(3);
    if (playerIndex.IsUndefined()) playerIndex = Real(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(4);
    return CallMember(GetGlobal(n___input_players).At(playerIndex), n___axis_threshold_set, self, axis, min, max);
}
