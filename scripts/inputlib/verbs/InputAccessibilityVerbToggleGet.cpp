// input_accessibility_verb_toggle_get: whether a basic verb is under momentary-to-toggle (in its set, whatever the switch holds);
// chords, combos and names of no verb are refused.

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

// 1 function input_accessibility_verb_toggle_get(_verb) {
// 2     __input_initialize();
// 3     <the basic-verb check of the setter, lines 7 to 9>
// 4     return variable_struct_exists(global.__input_toggle_momentary_dict, _verb);
// 5 }
TWL_SCRIPT(input_accessibility_verb_toggle_get)
{
    const Value verb = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!CheckBasicVerb(self, other, verb)) return Undefined();
    frame.Line(4);
    return Call(f_variable_struct_exists, self, other, GetGlobal(n___input_toggle_momentary_dict), verb);
}
