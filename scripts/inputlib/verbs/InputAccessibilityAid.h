#pragma once
// What the accessibility aids' per-verb setters share: an array of verbs walked element by
// element through the setter itself (an element refused ends the walk, the elements before it
// already changed), else the basic-verb check and the verb put into the aid's set (state true)
// or taken out of it.

#include "inputlib/bindings/InputBindingChecks.h"

namespace inputlib {

// Lines 2 to 10 of either setter, over the frame's two arguments: setter is the setter itself,
// set the global struct of the aid's verbs.
inline twl::Value SetVerbAid(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other, CompiledFunction setter,
                             const twl::Name& set)
{
    using namespace twl;
    const Value verb = frame.Arg(0);
    const Value state = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(4);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i) Call(setter, self, other, verb.At(i), state);
        frame.Line(5);
        return Undefined();
    }
    frame.Line(7); // lines 7 to 9, one check
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(10);
    const Value verbs = GetGlobal(set);
    if (state)
        SetByName(verbs, verb, Bool(true));
    else
        Call(f_variable_struct_remove, self, other, verbs, verb);
    return Undefined();
}

} // namespace inputlib
