// Stand-in of a player's chord state (__input_class_chord_state): the chord's name and its shared
// definition, held until chords are evaluated.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_class_chord_state(_name, _definition_struct) constructor {
//  2     __name = _name;
//  3     __definition_struct = _definition_struct;
//  4 }
TWL_CONSTRUCTOR(__input_class_chord_state)
{
    frame.Line(2);
    Set(self, n___name, frame.Arg(0));
    frame.Line(3);
    Set(self, n___definition_struct, frame.Arg(1));
    return Undefined();
}
