/*
 * Reduces one side, a verb or a nested array of verbs, to a single comparable number by recursion.
 */
#include "inputlib/verbs/InputOpposing.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

Value SidePressTime(PTObjectBase* self, PTObjectBase* other, const Value& verb, const Value& playerIndex)
{
    // A lone verb's time is returned without testing that it is held.
    if (!Call(f_is_array, self, other, verb))
        return Get(Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex), n_press_time);
    Value latest = Real(-1);
    const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value element = verb.At(i);
        // Filters before the recursion, which tests no lone verb: with times 12 and 30, the latter
        // not held, the result is 12.
        if (!Call(twl_Script_input_check, self, other, element, playerIndex, Undefined())) continue;
        const Value time = SidePressTime(self, other, element, playerIndex);
        if (time > latest) latest = time;
    }
    return latest;
}

} // namespace inputlib
