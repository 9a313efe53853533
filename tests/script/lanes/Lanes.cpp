// The kit tests' script library: compiled scripts of a library of their own, which the test
// program's scripts call by name across the library's edge.

#include "lanes/Names.h"

using namespace twl;
using namespace lanes;

// 1 function lanes_scale(n) {
// 2     return n * global.lane_factor;
// 3 }
TWL_SCRIPT(lanes_scale)
{
    frame.Line(2);
    return frame.Arg(0) * GetGlobal(n_lane_factor);
}

// 1 function lanes_total(a, b) {
// 2     return lanes_scale(a) + lanes_scale(b);
// 3 }
TWL_SCRIPT(lanes_total)
{
    frame.Line(2);
    return Call(twl_Script_lanes_scale, self, other, frame.Arg(0)) +
           Call(twl_Script_lanes_scale, self, other, frame.Arg(1));
}
