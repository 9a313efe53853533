// input_is_analogue: whether a verb's value this frame came from an analogue control, of a player
// (0 by default); for an array of verbs (arrays may nest), whether any of them did, the first true
// ending the walk.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_is_analogue(_verb, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     if (is_array(_verb)) {
//  4         var _i = 0; repeat(array_length(_verb)) { if (input_is_analogue(_verb[_i], _player_index)) return true; ++_i; }
//  5         return false;
//  6     }
//  7     return __input_get_verb_state(_verb, _player_index).analogue;
//  8 }
TWL_SCRIPT(input_is_analogue)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(4);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i)
            if (Call(twl_Script_input_is_analogue, self, other, verb.At(i), playerIndex)) return Bool(true);
        frame.Line(5);
        return Bool(false);
    }
    frame.Line(7);
    return Get(Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex), n_analogue);
}
