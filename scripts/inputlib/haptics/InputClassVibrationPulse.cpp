// A pulse vibration event (__input_class_vibration_pulse): a number of sine-shaped pulses over a
// duration in library frames, starting and ending at half strength, panned between the motors.
// An event of no duration has one tick, at the end of its pulses: the time fraction would be a
// division by zero, whose NaN the mixer would hand to both motors.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_vibration_pulse___tick},
};

} // namespace

//  1 static __tick = function(_step) {
//  2     __time += _step;
//  3     var _t = (__duration == 0) ? 1 : (__time / __duration);
//  4     var _value = 0.5 + 0.5*dsin(_t*(360*__repeats - 180));
//  5     __output_left = _value*__strength_left;
//  6     __output_right = _value*__strength_right;
//  7     return (__time < __duration);
//  8 };
TWL_SCRIPT(__input_class_vibration_pulse___tick)
{
    frame.Line(2);
    Set(self, n___time, Get(self, n___time) + frame.Arg(0));
    frame.Line(3);
    const Value duration = Get(self, n___duration);
    const Value t = duration == Real(0) ? Real(1) : Get(self, n___time) / duration;
    frame.Line(4);
    const Value value = Real(0.5) +
                        Real(0.5) * Call(f_dsin, self, other, t * (Real(360) * Get(self, n___repeats) - Real(180)));
    frame.Line(5);
    Set(self, n___output_left, value * Get(self, n___strength_left));
    frame.Line(6);
    Set(self, n___output_right, value * Get(self, n___strength_right));
    frame.Line(7);
    return Bool(Get(self, n___time) < duration);
}

//  1 function __input_class_vibration_pulse(_strength, _pan, _repeats, _duration, _force) constructor {
//  2     static __tick = function(_step) { ... };
//  3     __force = _force;
//  4     __output_left = 0;
//  5     __output_right = 0;
//  6     __strength_left = _strength*clamp(1 - _pan, 0, 1);
//  7     __strength_right = _strength*clamp(1 + _pan, 0, 1);
//  8     __repeats = _repeats;
//  9     __time = 0;
// 10     __duration = _duration;
// 11 }
TWL_CONSTRUCTOR(__input_class_vibration_pulse)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    const Value strength = frame.Arg(0), pan = frame.Arg(1);
    frame.Line(3);
    Set(self, n___force, frame.Arg(4));
    frame.Line(4);
    Set(self, n___output_left, Real(0));
    frame.Line(5);
    Set(self, n___output_right, Real(0));
    frame.Line(6);
    Set(self, n___strength_left, LeftGain(self, other, strength, pan));
    frame.Line(7);
    Set(self, n___strength_right, RightGain(self, other, strength, pan));
    frame.Line(8);
    Set(self, n___repeats, frame.Arg(2));
    frame.Line(9);
    Set(self, n___time, Real(0));
    frame.Line(10);
    Set(self, n___duration, frame.Arg(3));
    return Undefined();
}
