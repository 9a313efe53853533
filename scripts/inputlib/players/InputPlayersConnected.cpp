// input_players_connected: the count's deprecated name, which only says so (this game's
// configuration warns of every deprecated function).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_players_connected() {
//  2     __input_error("This function has been deprecated\nPlease use input_player_connected_count() instead\n(Set INPUT_WARNING_DEPRECATED to <false> to ignore this warning)");
//  3 }
TWL_SCRIPT(input_players_connected)
{
    frame.Line(2);
    ReportError(self, other, kPlayersConnectedDeprecated);
    return Undefined();
}
