// input_combo_get_phase_count: how many phases a combo's definition holds.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_combo_get_phase_count(_combo_name) {
// 2     var _definition = variable_struct_get(global.__input_combo_verb_dict, _combo_name);
// 3     if (!is_struct(_definition)) __input_error("Combo not recognised (", _combo_name, ")");
// 4     return array_length(_definition.__phase_array);
// 5 }
TWL_SCRIPT(input_combo_get_phase_count)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    const Value definition = Call(f_variable_struct_get, self, other, GetGlobal(n___input_combo_verb_dict), name);
    frame.Line(3);
    if (!Call(f_is_struct, self, other, definition)) {
        ReportError(self, other, kComboNotRecognised, name, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    return Call(f_array_length, self, other, Get(definition, n___phase_array));
}
