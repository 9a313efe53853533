// A combo's definition (__input_class_combo_definition), one per combo, shared by every player:
// its name, the time limit each phase gets when it is appended, and its phase records in order,
// which the players' combo states read in place (a phase appended later is seen by every player).
// The builders check their verb when they are called: a basic verb or a chord, never a combo.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __ensure_verb_is_basic_or_chord = function(_verb) {
//  2     if (variable_struct_exists(global.__input_combo_verb_dict, _verb)) __input_error("Combos only accept basic verbs and chords when defining phases. Combo \"", _verb, "\" cannot be used");
//  3     if (!variable_struct_exists(global.__input_basic_verb_dict, _verb) && !variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not found either as a basic verb or a chord. Please define verbs and chords before combos");
//  4 };
TWL_SCRIPT(__input_class_combo_definition___ensure_verb_is_basic_or_chord)
{
    const Value verb = frame.Arg(0);
    frame.Line(2);
    if (Call(f_variable_struct_exists, self, other, GetGlobal(n___input_combo_verb_dict), verb)) {
        ReportError(self, other, kCombosOnlyAccept, verb, kCannotBeUsed);
        return Undefined();
    }
    frame.Line(3);
    if (!Call(f_variable_struct_exists, self, other, GetGlobal(n___input_basic_verb_dict), verb) &&
        !Call(f_variable_struct_exists, self, other, GetGlobal(n___input_chord_verb_dict), verb))
        ReportError(self, other, kVerbQuote, verb, kNotFoundAsVerbOrChord, kDefineVerbsBeforeCombos);
    return Undefined();
}

//  1 static timeout = function(_time) {
//  2     var _count = array_length(__phase_array);
//  3     if (_count <= 0) __input_error("Cannot change the timeout for previous phase, no phases have been added");
//  4     __phase_array[_count - 1].__timeout = _time;
//  5 };
TWL_SCRIPT(__input_class_combo_definition_timeout)
{
    const Value time = frame.Arg(0);
    frame.Line(2);
    const Value phases = Get(self, n___phase_array);
    const int32_t count = Call(f_array_length, self, other, phases).ToInt32();
    frame.Line(3);
    if (count <= 0) {
        ReportError(self, other, kNoPhasesForTimeout);
        return Undefined();
    }
    frame.Line(4);
    Set(phases.At(count - 1), n___timeout, time);
    return Undefined();
}

namespace {

// The builders' one body: the verb checked, then a record of the type with the default limit
// appended; the definition returned for the next call of the chain.
Value AppendPhase(Frame& frame, PTObjectBase* self, PTObjectBase* other, int64_t type)
{
    const Value verb = frame.Arg(0);
    frame.Line(2);
    CallOwn(self, n___ensure_verb_is_basic_or_chord, verb);
    frame.Line(3);
    Call(f_array_push, self, other, Get(self, n___phase_array),
         Struct({{n___type, Int64(type)}, {n___timeout, Get(self, n___default_timeout)}, {n___verb, verb}}));
    frame.Line(4);
    return Object(self);
}

} // namespace

//  1 static press = function(_verb) {
//  2     __ensure_verb_is_basic_or_chord(_verb);
//  3     array_push(__phase_array, { __type: 0, __timeout: __default_timeout, __verb: _verb });
//  4     return self;
//  5 };
TWL_SCRIPT(__input_class_combo_definition_press)
{
    return AppendPhase(frame, self, other, kPhasePress);
}

//  1 static release = function(_verb) { <as press, __type: 1> };
TWL_SCRIPT(__input_class_combo_definition_release)
{
    return AppendPhase(frame, self, other, kPhaseRelease);
}

//  1 static press_or_release = function(_verb) { <as press, __type: 2> };
TWL_SCRIPT(__input_class_combo_definition_press_or_release)
{
    return AppendPhase(frame, self, other, kPhasePressOrRelease);
}

//  1 static hold = function(_verb) { <as press, __type: 3> };
TWL_SCRIPT(__input_class_combo_definition_hold)
{
    return AppendPhase(frame, self, other, kPhaseHold);
}

namespace {

const MethodMember kMethods[] = {
    {n___ensure_verb_is_basic_or_chord, twl_Script___input_class_combo_definition___ensure_verb_is_basic_or_chord},
    {n_timeout, twl_Script___input_class_combo_definition_timeout},
    {n_press, twl_Script___input_class_combo_definition_press},
    {n_release, twl_Script___input_class_combo_definition_release},
    {n_press_or_release, twl_Script___input_class_combo_definition_press_or_release},
    {n_hold, twl_Script___input_class_combo_definition_hold},
};

} // namespace

//  1 function __input_class_combo_definition(_name, _default_timeout) constructor {
//  2     static __ensure_verb_is_basic_or_chord = function(_verb) { ... };
//  3     static timeout = function(_time) { ... };
//  4     static press = function(_verb) { ... };
//  5     static release = function(_verb) { ... };
//  6     static press_or_release = function(_verb) { ... };
//  7     static hold = function(_verb) { ... };
//  8     __name = _name;
//  9     __default_timeout = _default_timeout;
// 10     __phase_array = [];
// 11 }
TWL_CONSTRUCTOR(__input_class_combo_definition)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(8);
    Set(self, n___name, frame.Arg(0));
    frame.Line(9);
    Set(self, n___default_timeout, frame.Arg(1));
    frame.Line(10);
    Set(self, n___phase_array, Array());
    return Undefined();
}
