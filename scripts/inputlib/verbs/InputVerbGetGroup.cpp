// input_verb_get_group: the group a basic verb belongs to, from the verb-to-group table the
// start-up fills; undefined for a verb of no group (every verb of this game). Chord, combo and
// unknown verbs are refused, each with its own message.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_verb_get_group(_verb) {
//  2     __input_initialize();
//  3     if (variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("\"", _verb, "\" is a chord verb. Verbs passed to this function must be basic verb");
//  4     if (variable_struct_exists(global.__input_combo_verb_dict, _verb)) __input_error("\"", _verb, "\" is a combo verb. Verbs passed to this function must be basic verb");
//  5     if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not recognised");
//  6     return global.__input_verb_to_group_dict[$ _verb];
//  7 }
TWL_SCRIPT(input_verb_get_group)
{
    const Value verb = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3); // lines 3 to 5, one check
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(6);
    return GetByName(GetGlobal(n___input_verb_to_group_dict), verb);
}
