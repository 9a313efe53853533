// draw_text_typeset: a text drawn through the text library with the runner's own draw state (its
// font, alignment, colour and alpha copied into the text's cached element), the element returned.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

Value typeset::ConvenienceFont(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
    const Value font = Call(f_draw_get_font, self, other);
    if (Call(f_font_exists, self, other, font)) return Call(f_font_get_name, self, other, font);
    return Get(Get(statics, n__typeset_state), n___default_font);
}

//  1 function draw_text_typeset(_x, _y, _string, _reveal = undefined) {
//  2     static _typeset_state = __typeset_get_state();
//  3     var _font = draw_get_font();
//  4     _font = font_exists(_font)? font_get_name(_font) : _typeset_state.__default_font;
//  5     var _element = typeset(_string);
//  6     _element = _element.align(draw_get_halign(), draw_get_valign());
//  7     _element = _element.starting_format(_font, c_white);
//  8     _element = _element.blend(draw_get_color(), draw_get_alpha());
//  9     if (_reveal != undefined) _element.reveal(_reveal);
// 10     _element.draw(_x, _y);
// 11     return _element;
// 12 }
TWL_SCRIPT(draw_text_typeset)
{
    const Value x = frame.Arg(0), y = frame.Arg(1), text = frame.Arg(2), reveal = frame.Arg(3);
    frame.Line(3);
    const Value font = ConvenienceFont(frame, self, other);
    frame.Line(5);
    Value element = Call(twl_Script_typeset, self, other, text);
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
    if (reveal != Undefined()) CallMember(element, n_reveal, self, reveal);
    frame.Line(10);
    CallMember(element, n_draw, self, x, y);
    frame.Line(11);
    return element;
}

// 1 draw_text_typeset (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(draw_text_typeset)
{
    frame.Line(1);
    BindGlobals(self, {{n_draw_text_typeset, twl_Script_draw_text_typeset}});
    return Undefined();
}
