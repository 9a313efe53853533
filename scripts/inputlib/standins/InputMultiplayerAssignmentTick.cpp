// Stand-in of __input_multiplayer_assignment_tick, the join mode's step, until multiplayer
// assignment is built: no source is handed out.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_multiplayer_assignment_tick() {}
TWL_SCRIPT(__input_multiplayer_assignment_tick)
{
    return Undefined();
}
