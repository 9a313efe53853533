// input_check_long: whether the verb is held long (more than the long delay since its press) this frame or within the last frames, for one verb or any of an array of verbs, of a player (0 by default).

#include "inputlib/InputInternal.h"
#include "inputlib/verbs/InputVerbCheck.h"

using namespace twl;
using namespace inputlib;

//  1 function input_check_long(_verb, _player_index = 0, _buffer_duration = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     if (is_array(_verb)) {
//  4         var _i = 0; repeat(array_length(_verb)) { if (input_check_long(_verb[_i], _player_index, _buffer_duration)) return true; ++_i; }
//  5         return false;
//  6     }
//  7     var _verb_struct = __input_get_verb_state(_verb, _player_index);
//  8     if (_verb_struct.__inactive) return false;
//  9     if (_buffer_duration <= 0) return _verb_struct.long_held;
// 10     return ((_verb_struct.long_held_time >= 0) && ((__input_get_time() - _verb_struct.long_held_time) <= _buffer_duration));
// 11 }
TWL_SCRIPT(input_check_long)
{
    return VerbCheck(frame, self, other, {twl_Script_input_check_long, n_long_held, n_long_held_time, false});
}
