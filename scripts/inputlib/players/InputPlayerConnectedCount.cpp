// input_player_connected_count: how many players counted as connected at their latest tick,
// ghosts among them.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_connected_count() {
//  2     __input_initialize();
//  3     var _count = 0;
//  4     var _p = 0; repeat(INPUT_MAX_PLAYERS) { if (global.__input_players[_p].__connected) ++_count; ++_p; }
//  5     return _count;
//  6 }
TWL_SCRIPT(input_player_connected_count)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    double count = 0;
    frame.Line(4);
    const Value players = GetGlobal(n___input_players);
    const int32_t total = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < total; ++p)
        if (Get(players.At(p), n___connected)) ++count;
    frame.Line(5);
    return Real(count);
}
