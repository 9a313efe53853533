// Stand-in of the list of a profile's bindings that the player's gamepad cannot produce: finds
// none yet.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static __get_invalid_gamepad_bindings = function(_profile_name) { return []; };
TWL_SCRIPT(__input_class_player___get_invalid_gamepad_bindings)
{
    return Array();
}
