// draw_text_typeset: a text drawn through the text library with the runner's own draw state (its
// font, alignment, colour and alpha copied into the text's cached element), the element returned.
// A cached element the draw state leaves as it is draws without the calls that would change
// nothing: the three setters, the model lookup and the matrix rebuild (ElementDraw.h).

#include "typeset/ElementDraw.h"

using namespace twl;
using namespace typeset;

namespace {

// Whether the element's member is still its own method, which a skipped call would have run.
bool Own(const Value& element, const Name& member, CompiledFunction function)
{
    return IsMethodOf(Get(element, member), function);
}

// Whether storing a into a member that holds b leaves it as it is: the same kind and number.
bool Identical(const Value& a, const Value& b)
{
    if (a.IsReal() && b.IsReal()) return a.ToReal() == b.ToReal();
    if (a.IsInt64() && b.IsInt64()) return a.ToInt64() == b.ToInt64();
    if (a.IsBool() && b.IsBool()) return bool(a) == bool(b);
    return false;
}

// Lines 6 to 10 for an element whose settings the draw state leaves as they are: every setter call
// would change nothing (align of two numbers equal to the element's, starting_format of the font
// it starts in and white, blend of the colour and alpha it holds), and its draw would find the
// model it holds and the matrix as it stands. False, with nothing done, for anything else.
bool DrawHeld(PTObjectBase* self, const Value& state, const Value& element, const Value& x, const Value& y,
              const Value& font, const Value& halign, const Value& valign, const Value& colour, const Value& alpha)
{
    if (!Own(element, n_align, twl_Script___typeset_class_element_align) ||
        !Own(element, n_starting_format, twl_Script___typeset_class_element_starting_format) ||
        !Own(element, n_blend, twl_Script___typeset_class_element_blend) ||
        !Own(element, n_draw, twl_Script___typeset_class_element_draw) ||
        !Own(element, n___get_model, twl_Script___typeset_class_element___get_model) ||
        !Own(element, n___update_matrix, twl_Script___typeset_class_element___update_matrix) ||
        !Own(element, n___update_scale_to_box_scale, twl_Script___typeset_class_element___update_scale_to_box_scale))
        return false;
    if (!halign.IsReal() || Differs(halign, Get(element, n___starting_halign)) ||
        Differs(valign, Get(element, n___starting_valign)))
        return false;
    if (!Call(f_is_string, self, self, font) || Differs(font, Get(element, n___starting_font)) ||
        Differs(Real(16777215), Get(element, n___starting_colour)))
        return false;
    if (!(colour.IsReal() || colour.IsUndefined()) ||
        (!colour.IsUndefined() && !Identical(colour & Int64(0xFFFFFF), Get(element, n___blend_colour))) ||
        (!alpha.IsUndefined() && !Identical(alpha, Get(element, n___blend_alpha))))
        return false;
    PTObjectBase* target = Target(element).Object();
    const Value model = Element_HeldModel(target);
    if (model.IsUndefined()) return false;
    const Value matrix = Element_HeldMatrix(target, model, x, y);
    if (matrix.IsUndefined()) return false;
    ElementDraw_Prepare(nullptr, target, self, state, model, Undefined());
    double oldMatrix[16] = {};
    MatrixGet_Fast(int32_t(matrix_world), oldMatrix);
    ElementDraw_Submit(nullptr, target, model, matrix, oldMatrix);
    return true;
}

} // namespace

Value typeset::ConvenienceFont(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    return ConvenienceFont(frame, self, other, DrawTextState_Fast());
}

// Lines 2 to 4 of the convenience functions: the draw font's name while it exists, else the
// library's default font. The name of the font last met stands in the function's statics: a
// font's index is never given to another and its name never changes, so while the same index
// names a font, font_get_name would give the same name (and a new string a draw).
Value typeset::ConvenienceFont(Frame& frame, PTObjectBase* self, PTObjectBase* other, const DrawTextState& draw)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
        Set(statics, n__draw_font, Undefined());
        Set(statics, n__draw_font_name, Undefined());
    }
    if (!draw.fontExists) return Get(Get(statics, n__typeset_state), n___default_font);
    const Value font = Real(draw.font);
    if (!(Get(statics, n__draw_font) == font)) {
        Set(statics, n__draw_font_name, Call(f_font_get_name, self, other, font));
        Set(statics, n__draw_font, font);
    }
    return Get(statics, n__draw_font_name);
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
    const DrawTextState draw = DrawTextState_Fast();
    const Value font = ConvenienceFont(frame, self, other, draw);
    frame.Line(5);
    Value element = Call(twl_Script_typeset, self, other, text);
    frame.Line(6);
    const Value halign = Real(draw.halign), valign = Real(draw.valign);
    const Value colour = Real(draw.colour), alpha = Real(draw.alpha);
    if (reveal == Undefined() && Call(f_is_struct, self, other, element) &&
        DrawHeld(self, Get(frame.Statics(), n__typeset_state), element, x, y, font, halign, valign, colour, alpha))
        return element;
    element = CallMember(element, n_align, self, halign, valign);
    frame.Line(7);
    element = CallMember(element, n_starting_format, self, font, Real(16777215));
    frame.Line(8);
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
