// draw_text_typeset_ext: draw_text_typeset with a wrap width, the runner's draw state copied into
// the text's cached element, the element returned.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

//  1 function draw_text_typeset_ext(_x, _y, _string, _width, _reveal = undefined) {
//  2     static _typeset_state = __typeset_get_state();
//  3     var _font = draw_get_font();
//  4     _font = font_exists(_font)? font_get_name(_font) : _typeset_state.__default_font;
//  5     var _element = typeset(_string, undefined);
//  6     _element = _element.align(draw_get_halign(), draw_get_valign());
//  7     _element = _element.starting_format(_font, c_white);
//  8     _element = _element.blend(draw_get_color(), draw_get_alpha());
//  9     _element = _element.wrap(_width);
// 10     if (_reveal != undefined) _element.reveal(_reveal);
// 11     _element.draw(_x, _y);
// 12     return _element;
// 13 }
TWL_SCRIPT(draw_text_typeset_ext)
{
    const Value x = frame.Arg(0), y = frame.Arg(1), text = frame.Arg(2), width = frame.Arg(3), reveal = frame.Arg(4);
    frame.Line(3);
    const Value font = ConvenienceFont(frame, self, other);
    frame.Line(5);
    Value element = Call(twl_Script_typeset, self, other, text, Undefined());
    frame.Line(6);
    const Value halign = Call(f_draw_get_halign, self, other);
    const Value valign = Call(f_draw_get_valign, self, other);
    element = CallMember(element, n_align, self, halign, valign);
    frame.Line(7);
    element = CallMember(element, n_starting_format, self, font, Real(16777215));
    frame.Line(8);
    const Value colour = Call(f_draw_get_color, self, other);
    const Value alpha = Call(f_draw_get_alpha, self, other);
    element = CallMember(element, n_blend, self, colour, alpha);
    frame.Line(9);
    element = CallMember(element, n_wrap, self, width);
    frame.Line(10);
    if (reveal != Undefined()) CallMember(element, n_reveal, self, reveal);
    frame.Line(11);
    CallMember(element, n_draw, self, x, y);
    frame.Line(12);
    return element;
}

// 1 draw_text_typeset_ext (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(draw_text_typeset_ext)
{
    frame.Line(1);
    BindGlobals(self, {{n_draw_text_typeset_ext, twl_Script_draw_text_typeset_ext}});
    return Undefined();
}
