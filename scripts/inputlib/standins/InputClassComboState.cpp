// Stand-in of a player's combo state (__input_class_combo_state): the combo's name and its shared
// definition, at its first phase, held until combos are evaluated; its tick never completes one,
// and its reset puts it back at its first phase.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __tick = function(_verb_state_dict) { return false; };
TWL_SCRIPT(__input_class_combo_state___tick)
{
    frame.Line(1);
    return Bool(false);
}

//  1 static __reset = function() { __phase = 0; };
TWL_SCRIPT(__input_class_combo_state___reset)
{
    frame.Line(1);
    Set(self, n___phase, Real(0));
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_combo_state___tick},
    {n___reset, twl_Script___input_class_combo_state___reset},
};

} // namespace

//  1 function __input_class_combo_state(_name, _definition_struct) constructor {
//  2     static __tick = function(_verb_state_dict) { return false; };
//  3     static __reset = function() { __phase = 0; };
//  4     __name = _name;
//  5     __definition_struct = _definition_struct;
//  6     __phase = 0;
//  7 }
TWL_CONSTRUCTOR(__input_class_combo_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(4);
    Set(self, n___name, frame.Arg(0));
    frame.Line(5);
    Set(self, n___definition_struct, frame.Arg(1));
    frame.Line(6);
    Set(self, n___phase, Real(0));
    return Undefined();
}
