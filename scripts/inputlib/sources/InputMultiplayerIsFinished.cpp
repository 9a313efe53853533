// input_multiplayer_is_finished: whether the connected players number from the minimum to the
// maximum.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_multiplayer_is_finished() {
//  2     __input_initialize();
//  3     var _count = input_player_connected_count();
//  4     return ((_count >= global.__input_multiplayer_min) && (_count <= global.__input_multiplayer_max));
//  5 }
TWL_SCRIPT(input_multiplayer_is_finished)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    const Value count = Call(twl_Script_input_player_connected_count, self, other);
    frame.Line(4);
    const Value minimum = GetGlobal(n___input_multiplayer_min);
    const Value maximum = GetGlobal(n___input_multiplayer_max);
    const bool finished = QuietEqual(count, minimum) || (Compare(count, minimum) == 1);
    const bool within = QuietEqual(count, maximum) || (Compare(count, maximum) == -1);
    return Real(finished && within ? 1 : 0);
}
