// input_source_is_available: a source no player holds (the gamepad sources' array: no player holds
// any gamepad).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_is_available(_source) {
//  2     __input_initialize();
//  3     var _p = 0;
//  4     repeat(INPUT_MAX_PLAYERS) { if (global.__input_players[_p].__source_contains(_source)) return false; ++_p; }
//  5     return true;
//  6 }
TWL_SCRIPT(input_source_is_available)
{
    const Value source = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(4);
    const Value players = GetGlobal(n___input_players);
    const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < count; ++p)
        if (CallMember(players.At(p), n___source_contains, self, source)) return Bool(false);
    frame.Line(5);
    return Bool(true);
}
