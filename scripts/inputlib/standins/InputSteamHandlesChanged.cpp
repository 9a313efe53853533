// Stand-in of __input_steam_handles_changed: Steam Input is never in use on this runner, so its
// controller handles never change.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_steam_handles_changed() { return false; }
TWL_SCRIPT(__input_steam_handles_changed)
{
    frame.Line(1);
    return Bool(false);
}
