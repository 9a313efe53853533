// A constant vibration event (__input_class_vibration_constant): one level on each motor, fixed
// when it is made, for a duration in library frames. Any duration up to one frame is heard once.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_vibration_constant___tick},
};

} // namespace

//  1 static __tick = function(_step) {
//  2     __time += _step;
//  3     return (__time < __duration);
//  4 };
TWL_SCRIPT(__input_class_vibration_constant___tick)
{
    frame.Line(2);
    Set(self, n___time, Get(self, n___time) + frame.Arg(0));
    frame.Line(3);
    return Bool(Get(self, n___time) < Get(self, n___duration));
}

//  1 function __input_class_vibration_constant(_strength, _pan, _duration, _force) constructor {
//  2     static __tick = function(_step) { ... };
//  3     __force = _force;
//  4     __output_left = _strength*clamp(1 - _pan, 0, 1);
//  5     __output_right = _strength*clamp(1 + _pan, 0, 1);
//  6     __time = 0;
//  7     __duration = _duration;
//  8 }
TWL_CONSTRUCTOR(__input_class_vibration_constant)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    const Value strength = frame.Arg(0), pan = frame.Arg(1);
    frame.Line(3);
    Set(self, n___force, frame.Arg(3));
    frame.Line(4);
    Set(self, n___output_left, LeftGain(self, other, strength, pan));
    frame.Line(5);
    Set(self, n___output_right, RightGain(self, other, strength, pan));
    frame.Line(6);
    Set(self, n___time, Real(0));
    frame.Line(7);
    Set(self, n___duration, frame.Arg(2));
    return Undefined();
}
