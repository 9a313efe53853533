// input_axis_threshold_get: a player's thresholds for one gamepad axis, the defaults stored on
// the first read.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_axis_threshold_get(_axis, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__axis_threshold_get(_axis);
//  5 }
TWL_SCRIPT(input_axis_threshold_get)
{
    const Value axis = frame.Arg(0);
    Value playerIndex = frame.Arg(1);
    if (playerIndex.IsUndefined()) playerIndex = Real(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(4);
    return CallMember(GetGlobal(n___input_players).At(playerIndex), n___axis_threshold_get, self, axis);
}
