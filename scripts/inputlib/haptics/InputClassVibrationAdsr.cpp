// An envelope vibration event (__input_class_vibration_adsr): the level rises from 0 to the peak
// over the attack, falls to the sustain level over the decay, holds it through the sustain and
// falls to 0 over the release; each motor's peak is the strength panned. At most one phase ends
// per tick, the time past its end carried into the next; a phase of no length gives its end level
// at once (a positive time over 0 is infinity, clamped to 1). The tick that ends the release ends
// the event.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_vibration_adsr___tick},
};

struct Phase {
    Value from, to, length;
};

// A phase's start level, end level and length. Past the release (the event has ended and the
// mixer no longer ticks it) the level is 0.
Phase PhaseOf(PTObjectBase* self)
{
    const Value phase = Get(self, n___phase);
    const Value sustainLevel = Get(self, n___sustain_level);
    if (phase == Real(0)) return {Real(0), Real(1), Get(self, n___attack)};
    if (phase == Real(1)) return {Real(1), sustainLevel, Get(self, n___decay)};
    if (phase == Real(2)) return {sustainLevel, sustainLevel, Get(self, n___sustain)};
    if (phase == Real(3)) return {sustainLevel, Real(0), Get(self, n___release)};
    return {Real(0), Real(0), Real(0)};
}

} // namespace

//  1 static __tick = function(_step) {
//  2     __time_in_phase += _step;
//  3     var _a, _b, _length;
//  4     switch (__phase) {
//  5         case 0: _a = 0; _b = 1; _length = __attack; break;
//  6         case 1: _a = 1; _b = __sustain_level; _length = __decay; break;
//  7         case 2: _a = __sustain_level; _b = __sustain_level; _length = __sustain; break;
//  8         case 3: _a = __sustain_level; _b = 0; _length = __release; break;
//  9         default: _a = 0; _b = 0; _length = 0; break;
// 10     }
// 11     var _level = lerp(_a, _b, clamp(__time_in_phase / _length, 0, 1));
// 12     __output_left = _level*__strength_left;
// 13     __output_right = _level*__strength_right;
// 14     if (__time_in_phase > _length) {
// 15         __time_in_phase -= _length;
// 16         ++__phase;
// 17     }
// 18     return (__phase <= 3);
// 19 };
TWL_SCRIPT(__input_class_vibration_adsr___tick)
{
    frame.Line(2);
    Set(self, n___time_in_phase, Get(self, n___time_in_phase) + frame.Arg(0));
    frame.Line(4);
    const Phase phase = PhaseOf(self);
    frame.Line(11);
    const Value time = Get(self, n___time_in_phase);
    const Value t = Call(f_clamp, self, other, time / phase.length, Real(0), Real(1));
    const Value level = Call(f_lerp, self, other, phase.from, phase.to, t);
    frame.Line(12);
    Set(self, n___output_left, level * Get(self, n___strength_left));
    frame.Line(13);
    Set(self, n___output_right, level * Get(self, n___strength_right));
    frame.Line(14);
    if (time > phase.length) {
        frame.Line(15);
        Set(self, n___time_in_phase, time - phase.length);
        frame.Line(16);
        Set(self, n___phase, Get(self, n___phase) + Real(1));
    }
    frame.Line(18);
    return Bool(Get(self, n___phase) <= Real(3));
}

//  1 function __input_class_vibration_adsr(_strength, _sustain_level, _pan, _attack, _decay, _sustain, _release, _force) constructor {
//  2     static __tick = function(_step) { ... };
//  3     __force = _force;
//  4     __output_left = 0;
//  5     __output_right = 0;
//  6     __strength_left = _strength*clamp(1 - _pan, 0, 1);
//  7     __strength_right = _strength*clamp(1 + _pan, 0, 1);
//  8     __sustain_level = _sustain_level;
//  9     __attack = _attack;
// 10     __decay = _decay;
// 11     __sustain = _sustain;
// 12     __release = _release;
// 13     __phase = 0;
// 14     __time_in_phase = 0;
// 15 }
TWL_CONSTRUCTOR(__input_class_vibration_adsr)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    const Value strength = frame.Arg(0), pan = frame.Arg(2);
    frame.Line(3);
    Set(self, n___force, frame.Arg(7));
    frame.Line(4);
    Set(self, n___output_left, Real(0));
    frame.Line(5);
    Set(self, n___output_right, Real(0));
    frame.Line(6);
    Set(self, n___strength_left, LeftGain(self, other, strength, pan));
    frame.Line(7);
    Set(self, n___strength_right, RightGain(self, other, strength, pan));
    frame.Line(8);
    Set(self, n___sustain_level, frame.Arg(1));
    frame.Line(9);
    Set(self, n___attack, frame.Arg(3));
    frame.Line(10);
    Set(self, n___decay, frame.Arg(4));
    frame.Line(11);
    Set(self, n___sustain, frame.Arg(5));
    frame.Line(12);
    Set(self, n___release, frame.Arg(6));
    frame.Line(13);
    Set(self, n___phase, Real(0));
    frame.Line(14);
    Set(self, n___time_in_phase, Real(0));
    return Undefined();
}
