// string_width_typeset: the width of a text laid out by the text library in the runner's draw
// font (the text's cached element measured with whatever else it was set to).

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 function string_width_typeset(_string) {
// 2     static _typeset_state = __typeset_get_state();
// 3     var _font = draw_get_font();
// 4     _font = font_exists(_font)? font_get_name(_font) : _typeset_state.__default_font;
// 5     return typeset(_string).starting_format(_font, c_white).get_width();
// 6 }
TWL_SCRIPT(string_width_typeset)
{
    const Value text = frame.Arg(0);
    frame.Line(3);
    const Value font = ConvenienceFont(frame, self, other);
    frame.Line(5);
    const Value element = Call(twl_Script_typeset, self, other, text);
    return CallMember(CallMember(element, n_starting_format, self, font, Real(16777215)), n_get_width, self);
}

// 1 string_width_typeset (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(string_width_typeset)
{
    frame.Line(1);
    BindGlobals(self, {{n_string_width_typeset, twl_Script_string_width_typeset}});
    return Undefined();
}
