// input_accessibility_verb_toggle_set: puts a basic verb, or each verb of an array in turn, under
// momentary-to-toggle (state true) or takes it out; chords, combos and names of no verb are
// refused, the elements of an array before a refused one already changed.

#include "inputlib/verbs/InputAccessibilityAid.h"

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
    return SetVerbAid(frame, self, other, twl_Script_input_accessibility_verb_toggle_set, n___input_toggle_momentary_dict);
}
