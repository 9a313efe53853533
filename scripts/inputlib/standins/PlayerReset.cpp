// Stand-in of the player's reset to its defaults: changes nothing yet.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static __reset = function() {};
TWL_SCRIPT(__input_class_player___reset)
{
    return Undefined();
}
