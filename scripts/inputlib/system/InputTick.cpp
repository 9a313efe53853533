// input_tick: the game takes the library's tick over. Its first call that finds the library's
// time source stops it for good (with a warning once, unless told not to), and every call runs one
// system tick, the first included: the frame in which the game takes over is ticked like any other.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(_seen);

} // namespace

//  1 function input_tick(_suppress_warning = false) {
//  2     static _seen = false;
//  3     if (global.__input_time_source != undefined) {
//  4         time_source_stop(global.__input_time_source);
//  5         global.__input_time_source = undefined;
//  6         if (!_seen) {
//  7             _seen = true;
//  8             if (!_suppress_warning) __input_trace("Warning! In TWS2022.5 and later you don't need to manually call input_tick() if you're not checking player input in the Begin Step event");
//  9         }
// 10     }
// 11     return __input_system_tick();
// 12 }
TWL_SCRIPT(input_tick)
{
    const Value suppress = frame.Arg(0).IsUndefined() ? Bool(false) : frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__seen, Bool(false));
    }
    frame.Line(3);
    const Value timeSource = GetGlobal(n___input_time_source);
    if (!timeSource.IsUndefined()) {
        frame.Line(4);
        Call(f_time_source_stop, self, other, timeSource);
        frame.Line(5);
        SetGlobal(n___input_time_source, Undefined());
        frame.Line(6);
        if (!Get(statics, n__seen)) {
            frame.Line(7);
            Set(statics, n__seen, Bool(true));
            frame.Line(8);
            if (!suppress) ReportTrace(self, other, kManualTickNotNeeded);
        }
    }
    frame.Line(11);
    return Call(twl_Script___input_system_tick, self, other);
}
