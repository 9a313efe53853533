// Stand-in of a player's combo state (__input_class_combo_state): the combo's name and its shared
// definition, at its first phase, held until combos are evaluated.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_class_combo_state(_name, _definition_struct) constructor {
//  2     __name = _name;
//  3     __definition_struct = _definition_struct;
//  4     __phase = 0;
//  5 }
TWL_CONSTRUCTOR(__input_class_combo_state)
{
    frame.Line(2);
    Set(self, n___name, frame.Arg(0));
    frame.Line(3);
    Set(self, n___definition_struct, frame.Arg(1));
    frame.Line(4);
    Set(self, n___phase, Real(0));
    return Undefined();
}
