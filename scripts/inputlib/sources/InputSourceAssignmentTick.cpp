// input_source_assignment_tick: the retired entry point of the join mode; it only says what took
// its place.

#include "inputlib/sources/MultiplayerInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_assignment_tick() {
//  2     __input_error("input_source_assignment_tick() has been removed\nPlease use input_source_mode_set(INPUT_SOURCE_MODE.JOIN) instead\nYou can call input_multiplayer_set() to define multiplayer behaviour");
//  3 }
TWL_SCRIPT(input_source_assignment_tick)
{
    frame.Line(2);
    ReportError(self, other, kAssignmentTickRemoved);
    return Undefined();
}
