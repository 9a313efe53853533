// typeset_is_text_element: 1 for a text element, 0 for anything else (the null element that draw
// returns, other structs, numbers, strings, arrays, instances), as a number.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 function typeset_is_text_element(_value) {
// 2     if (!is_struct(_value)) return 0;
// 3     return (instanceof(_value) == "__typeset_class_element")? 1 : 0;
// 4 }
TWL_SCRIPT(typeset_is_text_element)
{
    const Value value = frame.Arg(0);
    frame.Line(2);
    if (!Call(f_is_struct, self, other, value)) return Real(0);
    frame.Line(3);
    return Real(Call(f_instanceof, self, other, value) == kElementClassName ? 1 : 0);
}

// 1 typeset_is_text_element (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset_is_text_element)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_is_text_element, twl_Script_typeset_is_text_element}});
    return Undefined();
}
