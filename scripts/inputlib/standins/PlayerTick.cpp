// Stand-in of the player's per-frame update: tick and its three verb helpers do nothing until the
// player tick is built (nothing calls them before the system tick exists).

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static tick = function() {};
TWL_SCRIPT(__input_class_player_tick)
{
    return Undefined();
}

//  1 static tick_basic_verbs = function() {};
TWL_SCRIPT(__input_class_player_tick_basic_verbs)
{
    return Undefined();
}

//  1 static tick_chord_verbs = function() {};
TWL_SCRIPT(__input_class_player_tick_chord_verbs)
{
    return Undefined();
}

//  1 static tick_combo_verbs = function() {};
TWL_SCRIPT(__input_class_player_tick_combo_verbs)
{
    return Undefined();
}
