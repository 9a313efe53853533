// string_width_typeset_ext: the width of a text laid out by the text library in the runner's draw
// font within a wrap width (the text's cached element measured with whatever else it was set to).

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 function string_width_typeset_ext(_string, _width) {
// 2     static _typeset_state = __typeset_get_state();
// 3     var _font = draw_get_font();
// 4     _font = font_exists(_font)? font_get_name(_font) : _typeset_state.__default_font;
// 5     return typeset(_string, undefined).starting_format(_font, c_white).wrap(_width).get_width();
// 6 }
TWL_SCRIPT(string_width_typeset_ext)
{
    const Value text = frame.Arg(0), width = frame.Arg(1);
    frame.Line(3);
    const Value font = ConvenienceFont(frame, self, other);
    frame.Line(5);
    Value element = Call(twl_Script_typeset, self, other, text, Undefined());
    element = CallMember(element, n_starting_format, self, font, Real(16777215));
    return CallMember(CallMember(element, n_wrap, self, width), n_get_width, self);
}

// 1 string_width_typeset_ext (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(string_width_typeset_ext)
{
    frame.Line(1);
    BindGlobals(self, {{n_string_width_typeset_ext, twl_Script_string_width_typeset_ext}});
    return Undefined();
}
