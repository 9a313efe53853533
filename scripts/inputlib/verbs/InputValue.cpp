// input_value: how strongly a verb of a player (0 by default) is driven this frame, from 0 to 1
// for a basic verb; false for an inactive verb. An array of verbs adds its elements' values,
// unclamped.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_value(_verb, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     if (is_array(_verb)) {
//  4         var _sum = 0; var _i = 0; repeat(array_length(_verb)) { _sum += input_value(_verb[_i], _player_index); ++_i; }
//  5         return _sum;
//  6     }
//  7     var _verb_struct = __input_get_verb_state(_verb, _player_index);
//  8     if (_verb_struct.__inactive) return false;
//  9     return _verb_struct.value;
// 10 }
TWL_SCRIPT(input_value)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(4);
        Value sum = Real(0);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i) sum += Call(twl_Script_input_value, self, other, verb.At(i), playerIndex);
        frame.Line(5);
        return sum;
    }
    frame.Line(7);
    const Value state = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
    frame.Line(8);
    if (Get(state, n___inactive)) return Bool(false);
    frame.Line(9);
    return Get(state, n_value);
}
