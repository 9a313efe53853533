// Stand-in of a player's chord state (__input_class_chord_state): the chord's name and its shared
// definition, held until chords are evaluated; its evaluation finds no chord active.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __evaluate = function(_verb_state_dict) { return false; };
TWL_SCRIPT(__input_class_chord_state___evaluate)
{
    frame.Line(1);
    return Bool(false);
}

namespace {

const MethodMember kMethods[] = {
    {n___evaluate, twl_Script___input_class_chord_state___evaluate},
};

} // namespace

//  1 function __input_class_chord_state(_name, _definition_struct) constructor {
//  2     static __evaluate = function(_verb_state_dict) { return false; };
//  3     __name = _name;
//  4     __definition_struct = _definition_struct;
//  5 }
TWL_CONSTRUCTOR(__input_class_chord_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(3);
    Set(self, n___name, frame.Arg(0));
    frame.Line(4);
    Set(self, n___definition_struct, frame.Arg(1));
    return Undefined();
}
