// A curve vibration event (__input_class_vibration_curve): an animation curve's shape over a
// duration in library frames; one channel drives both motors, two or more the left from the
// first and the right from the second, each value clamped to 0..1 before the side's gain.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_vibration_curve___tick},
};

Value Evaluated(PTObjectBase* self, PTObjectBase* other, const Value& channel, const Value& t)
{
    return Call(f_clamp, self, other, Call(f_animcurve_channel_evaluate, self, other, channel, t), Real(0), Real(1));
}

} // namespace

//  1 static __tick = function(_step) {
//  2     __time += _step;
//  3     var _t = __time / __duration;
//  4     if (array_length(__curve.channels) == 1) {
//  5         __output_left = clamp(animcurve_channel_evaluate(animcurve_get_channel(__curve, 0), _t), 0, 1);
//  6         __output_right = __output_left;
//  7     } else {
//  8         var _left = animcurve_get_channel(__curve, 0);
//  9         var _right = animcurve_get_channel(__curve, 1);
// 10         if (_left != -1) __output_left = clamp(animcurve_channel_evaluate(_left, _t), 0, 1);
// 11         if (_right != -1) __output_right = clamp(animcurve_channel_evaluate(_right, _t), 0, 1);
// 12     }
// 13     __output_left *= __strength_left;
// 14     __output_right *= __strength_right;
// 15     return (__time < __duration);
// 16 };
TWL_SCRIPT(__input_class_vibration_curve___tick)
{
    frame.Line(2);
    Set(self, n___time, Get(self, n___time) + frame.Arg(0));
    frame.Line(3);
    const Value t = Get(self, n___time) / Get(self, n___duration);
    const Value curve = Get(self, n___curve);
    frame.Line(4);
    if (Call(f_array_length, self, other, Get(curve, n_channels)) == Real(1)) {
        frame.Line(5);
        Set(self, n___output_left,
            Evaluated(self, other, Call(f_animcurve_get_channel, self, other, curve, Real(0)), t));
        frame.Line(6);
        Set(self, n___output_right, Get(self, n___output_left));
    } else {
        frame.Line(8);
        const Value left = Call(f_animcurve_get_channel, self, other, curve, Real(0));
        frame.Line(9);
        const Value right = Call(f_animcurve_get_channel, self, other, curve, Real(1));
        frame.Line(10);
        if (left != Real(-1)) Set(self, n___output_left, Evaluated(self, other, left, t));
        frame.Line(11);
        if (right != Real(-1)) Set(self, n___output_right, Evaluated(self, other, right, t));
    }
    frame.Line(13);
    Set(self, n___output_left, Get(self, n___output_left) * Get(self, n___strength_left));
    frame.Line(14);
    Set(self, n___output_right, Get(self, n___output_right) * Get(self, n___strength_right));
    frame.Line(15);
    return Bool(Get(self, n___time) < Get(self, n___duration));
}

//  1 function __input_class_vibration_curve(_strength, _curve, _pan, _duration, _force) constructor {
//  2     static __tick = function(_step) { ... };
//  3     __force = _force;
//  4     __output_left = 0;
//  5     __output_right = 0;
//  6     __strength_left = _strength*clamp(1 - _pan, 0, 1);
//  7     __strength_right = _strength*clamp(1 + _pan, 0, 1);
//  8     __curve = _curve;
//  9     __time = 0;
// 10     __duration = _duration;
// 11 }
TWL_CONSTRUCTOR(__input_class_vibration_curve)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    const Value strength = frame.Arg(0), pan = frame.Arg(2);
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
    Set(self, n___curve, frame.Arg(1));
    frame.Line(9);
    Set(self, n___time, Real(0));
    frame.Line(10);
    Set(self, n___duration, frame.Arg(3));
    return Undefined();
}
