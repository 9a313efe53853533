#pragma once
// The shape every verb check of the input_check family shares: the player index defaulted and
// checked, an array of verbs answered by the check itself for each element in turn (the first
// true ends it), the verb's state looked up, an inactive verb false, and then the state's flag
// (silenced by input_clear_momentary for the momentary checks) or, with a buffer, whether the
// event's time lies within the last frames.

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

} // namespace inputlib
