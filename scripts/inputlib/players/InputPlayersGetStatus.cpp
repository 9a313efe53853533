// input_players_get_status: the players' status record itself, which the system tick rebuilds in
// place every frame.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_players_get_status() {
//  2     return global.__input_players_status;
//  3 }
TWL_SCRIPT(input_players_get_status)
{
    frame.Line(2);
    return GetGlobal(n___input_players_status);
}
