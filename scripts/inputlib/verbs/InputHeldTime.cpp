// input_held_time: the frames since the verb's latest press while it is held (0 in the frame of
// the press), -1 while it is not held or is inactive. Holding is no momentary report, so it goes on
// counting while momentary input is cleared.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_held_time(_verb, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     var _verb_struct = __input_get_verb_state(_verb, _player_index);
//  4     if (_verb_struct.__inactive) return -1;
//  5     if (!_verb_struct.held) return -1;
//  6     return __input_get_time() - _verb_struct.press_time;
//  7 }
TWL_SCRIPT(input_held_time)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    const Value state = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
    frame.Line(4);
    if (Get(state, n___inactive)) return Real(-1);
    frame.Line(5);
    if (!Get(state, n_held)) return Real(-1);
    frame.Line(6);
    return Call(twl_Script___input_get_time, self, other) - Get(state, n_press_time);
}
