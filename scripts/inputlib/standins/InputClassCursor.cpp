// Stand-in of the player's cursor (__input_class_cursor): it knows its player, and its tick moves
// nothing until the cursor is built.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __tick = function() {};
TWL_SCRIPT(__input_class_cursor___tick)
{
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_cursor___tick},
};

} // namespace

//  1 function __input_class_cursor() constructor {
//  2     static __tick = function() {};
//  3     __player = undefined;
//  4 }
TWL_CONSTRUCTOR(__input_class_cursor)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(3);
    Set(self, n___player, Undefined());
    return Undefined();
}
