// input_accessibility_verb_toggle_set: puts a basic verb, or each verb of an array in turn, under
// momentary-to-toggle (state true) or takes it out; chords, combos and names of no verb are
// refused, the elements of an array before a refused one already changed.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_accessibility_verb_toggle_set(_verb, _state) {
//  2     __input_initialize();
//  3     if (is_array(_verb)) {
//  4         var _i = 0; repeat(array_length(_verb)) { input_accessibility_verb_toggle_set(_verb[_i], _state); ++_i; }
//  5         return;
//  6     }
//  7     if (variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("\"", _verb, "\" is a chord verb. Verbs passed to this function must be basic verb");
//  8     if (variable_struct_exists(global.__input_combo_verb_dict, _verb)) __input_error("\"", _verb, "\" is a combo verb. Verbs passed to this function must be basic verb");
//  9     if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not recognised");
// 10     if (_state) global.__input_toggle_momentary_dict[$ _verb] = true; else variable_struct_remove(global.__input_toggle_momentary_dict, _verb);
// 11 }
TWL_SCRIPT(input_accessibility_verb_toggle_set)
{
    const Value verb = frame.Arg(0);
    const Value state = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(4);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i)
            Call(twl_Script_input_accessibility_verb_toggle_set, self, other, verb.At(i), state);
        frame.Line(5);
        return Undefined();
    }
    frame.Line(7);
    if (Call(f_variable_struct_exists, self, other, GetGlobal(n___input_chord_verb_dict), verb)) {
        ReportError(self, other, kQuote, verb, kIsAChordVerb);
        return Undefined();
    }
    frame.Line(8);
    if (Call(f_variable_struct_exists, self, other, GetGlobal(n___input_combo_verb_dict), verb)) {
        ReportError(self, other, kQuote, verb, kIsAComboVerb);
        return Undefined();
    }
    frame.Line(9);
    if (!Call(f_variable_struct_exists, self, other, GetGlobal(n___input_basic_verb_dict), verb)) {
        ReportError(self, other, kVerbQuote, verb, kNotRecognised);
        return Undefined();
    }
    frame.Line(10);
    const Value toggles = GetGlobal(n___input_toggle_momentary_dict);
    if (state)
        SetByName(toggles, verb, Bool(true));
    else
        Call(f_variable_struct_remove, self, other, toggles, verb);
    return Undefined();
}
