// Stand-in of the "off" trigger effect (__input_class_trigger_effect_off): the kind's name and
// number and its empty parameters, what stopping a gamepad's triggers sends.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_class_trigger_effect_off() constructor {
//  2     static __mode_name = "off";
//  3     static __mode = 0;   (an int64)
//  4     __params = {};
//  5 }
TWL_CONSTRUCTOR(__input_class_trigger_effect_off)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___mode_name, kOff);
        frame.Line(3);
        Set(statics, n___mode, Int64(0));
    }
    frame.Line(4);
    Set(self, n___params, Struct({}));
    return Undefined();
}
