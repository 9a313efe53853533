// input_check_press_most_recent: of the verbs given (every basic verb when no array is given), the
// one held now that was pressed last, of a player (0 by default); the first in the array among
// those pressed on the same frame; undefined when none is held. A verb the player lacks is
// reported as the checks report it.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_check_press_most_recent(_verb_array = all, _player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     if (!is_array(_verb_array)) _verb_array = global.__input_basic_verb_array;
//  4     var _max_time = -1;
//  5     var _max_verb = undefined;
//  6     var _i = 0;
//  7     repeat(array_length(_verb_array)) {
//  8         var _verb = _verb_array[_i];
//  9         var _verb_struct = __input_get_verb_state(_verb, _player_index);
// 10         if ((_verb_struct.press_time > _max_time) && input_check(_verb, _player_index)) {
// 11             _max_time = _verb_struct.press_time;
// 12             _max_verb = _verb;
// 13         }
// 14         ++_i;
// 15     }
// 16     return _max_verb;
// 17 }
TWL_SCRIPT(input_check_press_most_recent)
{
    Value verbs = frame.Arg(0).IsUndefined() ? Real(kAll) : frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    if (!Call(f_is_array, self, other, verbs)) verbs = GetGlobal(n___input_basic_verb_array);
    frame.Line(4);
    Value maxTime = Real(-1);
    frame.Line(5);
    Value maxVerb = Undefined();
    frame.Line(7);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(8);
        const Value verb = verbs.At(i);
        frame.Line(9);
        const Value state = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
        frame.Line(10);
        const Value pressTime = Get(state, n_press_time);
        if (pressTime > maxTime && Call(twl_Script_input_check, self, other, verb, playerIndex)) {
            frame.Line(11);
            maxTime = pressTime;
            frame.Line(12);
            maxVerb = verb;
        }
    }
    frame.Line(16);
    return maxVerb;
}
