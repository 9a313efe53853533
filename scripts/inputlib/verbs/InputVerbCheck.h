#pragma once
// The shape every verb check of the input_check family shares: the player index defaulted and
// checked, an array of verbs answered by the check itself for each element in turn (the first
// true ends it), the verb's state looked up, an inactive verb false, and then the state's flag
// (silenced by input_clear_momentary for the momentary checks) or, with a buffer, whether the
// event's time lies within the last frames. The checks beyond these seven share the first steps.

#include "script/Kit.h"

namespace inputlib {

struct VerbCheckKind {
    // The check itself, called for each element of an array of verbs.
    CompiledFunction check;
    // The verb state's flag and the time of its event.
    const twl::Name& flag;
    const twl::Name& time;
    // Whether the unbuffered answer is false while momentary input is cleared.
    bool honoursCleared;
};

// The check's body, lines 2 to 10 of its source, over the frame's three arguments.
twl::Value VerbCheck(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other, const VerbCheckKind& kind);

// Lines 2 to 7 of a check's source over (verb, player index, a, b): the player index checked (its
// report ends the caller); for an array of verbs, check(element, player index, a, b) of each
// element in turn, true at the first true and false after the last, which is the answer (true
// returned); otherwise the verb's state (false returned), a verb the player lacks reported.
bool VerbCheckStart(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other, CompiledFunction check,
                    const twl::Value& verb, const twl::Value& playerIndex, const twl::Value& a, const twl::Value& b,
                    twl::Value& answerOrState);

} // namespace inputlib
