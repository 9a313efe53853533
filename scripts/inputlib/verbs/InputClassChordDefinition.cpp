// A chord's definition (__input_class_chord_definition), one per chord, shared by every player:
// its name, the longest time from the first of its verbs held to all of them held, its verbs.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function __input_class_chord_definition(_name, _max_time_between_presses, _verb_array) constructor {
// 2     __name = _name;
// 3     __max_time_between_presses = _max_time_between_presses;
// 4     __verb_array = _verb_array;
// 5 }
TWL_CONSTRUCTOR(__input_class_chord_definition)
{
    frame.Line(2);
    Set(self, n___name, frame.Arg(0));
    frame.Line(3);
    Set(self, n___max_time_between_presses, frame.Arg(1));
    frame.Line(4);
    Set(self, n___verb_array, frame.Arg(2));
    return Undefined();
}
