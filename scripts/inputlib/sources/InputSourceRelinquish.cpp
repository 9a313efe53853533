// __input_source_relinquish: the source leaves every player's list. The library's own step; it
// neither sets the library up nor checks the source.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_source_relinquish(_source) {
//  2     var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].__source_remove(_source); ++_p; }
//  3 }
TWL_SCRIPT(__input_source_relinquish)
{
    const Value source = frame.Arg(0);
    frame.Line(2);
    CallEachPlayer(self, n___source_remove, source);
    return Undefined();
}
