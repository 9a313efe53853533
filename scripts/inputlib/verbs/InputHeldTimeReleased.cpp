// input_held_time_released: in the frame the verb is let go, the frames it had been held up to the
// frame before (never below 0); -1 in every other frame, for an inactive verb and while momentary
// input is cleared.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_FUNCTION(max);

} // namespace

//  1 function input_held_time_released(_verb, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     var _verb_struct = __input_get_verb_state(_verb, _player_index);
//  4     if (!_verb_struct.__inactive && !global.__input_cleared && _verb_struct.release) return max(0, (global.__input_frame - 1) - _verb_struct.press_time);
//  5     return -1;
//  6 }
TWL_SCRIPT(input_held_time_released)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    const Value state = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
    frame.Line(4);
    if (!Get(state, n___inactive) && !GetGlobal(n___input_cleared) && Get(state, n_release))
        return Call(f_max, self, other, Real(0), GetGlobal(n___input_frame) - Real(1) - Get(state, n_press_time));
    frame.Line(5);
    return Real(-1);
}
