// Stand-in of the player's settings export and import: nothing is written or read yet (no public
// function reaches them before the player record is built).

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static __export = function(_string, _prettify) { return undefined; };
TWL_SCRIPT(__input_class_player___export)
{
    return Undefined();
}

//  1 static __import = function(_json) {};
TWL_SCRIPT(__input_class_player___import)
{
    return Undefined();
}
