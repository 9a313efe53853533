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
    const Value players = GetGlobal(n___input_players);
    const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < count; ++p) CallMember(players.At(p), n___source_remove, self, source);
    return Undefined();
}
