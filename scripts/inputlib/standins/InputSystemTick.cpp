// Stand-in of the library's per-frame tick (__input_system_tick): the clock and the time, until the
// system tick is built; nothing else of the library moves yet.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_system_tick() {
//  2     global.__input_frame++;
//  3     global.__input_previous_current_time = global.__input_current_time;
//  4     global.__input_current_time = current_time;
//  5 }
TWL_SCRIPT(__input_system_tick)
{
    frame.Line(2);
    SetGlobal(n___input_frame, GetGlobal(n___input_frame) + Real(1));
    frame.Line(3);
    SetGlobal(n___input_previous_current_time, GetGlobal(n___input_current_time));
    frame.Line(4);
    SetGlobal(n___input_current_time, GetGlobal(n_current_time));
    return Undefined();
}
